/*
 * Passes each collider press on as onMouseDown, without the pointer event's details.
 */
#include "shell/items/raycast_event_handler.h"

namespace Main::Scripts {

void RaycastEventHandler::OnColliderPress(const sq::PointerEvent&) { onMouseDown.Raise(); }

}  // namespace Main::Scripts
