#pragma once
// GameView: the controls laid over the playable toy, back and gallery; both are only reported.
// Main thread only.

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/controls.h"
#include "shell/ui/menu_item.h"
#include "shell/ui/screen_buttons.h"

namespace Main::Scripts::UI {

class GameView final : public MenuItem {
 public:
  sq::Ref<sq::Button> galleryBtn;
  sq::Ref<sq::Button> backBtn;

  sq::Event<> onBackBtnClick;
  sq::Event<> onGalleryBtnClick;

 protected:
  void OnCreate() override {
    AttachButton(*this, galleryBtn, "galleryBtn", [this] { OnGalleryBtnClick(); });
    AttachButton(*this, backBtn, "backBtn", [this] { OnBackBtnClick(); });
  }

 private:
  void OnGalleryBtnClick() { onGalleryBtnClick.Raise(); }
  void OnBackBtnClick() { onBackBtnClick.Raise(); }
};

}  // namespace Main::Scripts::UI
