/*
 * Registers the first live Mediator as the shared instance; the destructor's check lets another
 * one die without clearing it.
 */
#include "effects/mediator.h"

Mediator::Mediator(::MainCamera& mainCamera, ::BackgroundController& backgroundController)
    : mainCamera_(&mainCamera), backgroundController_(&backgroundController) {
  if (!instance_) instance_ = this;
}

Mediator::~Mediator() {
  if (instance_ == this) instance_ = nullptr;
}
