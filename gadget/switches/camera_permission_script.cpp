/*
 * Requests the camera permission at start through a free function, which FlashLightSwitch also
 * calls from its own OnStart.
 */
#include "gadget/switches/camera_permission_script.h"

#include "engine/app/app_services.h"

void RequestCameraPermissionIfNeeded(sq::World& world) {
  auto* services = world.Service<sq::AppServices>();
  if (services && !services->HasPermission(kCameraPermission))
    services->RequestPermission(kCameraPermission, {});
}

void CameraPermissionScript::OnStart() { RequestCameraPermissionIfNeeded(GetWorld()); }
