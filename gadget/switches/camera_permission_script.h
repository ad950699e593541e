#pragma once
// CameraPermissionScript: asks for the camera permission the flashlight needs, before its first
// frame, when it is not granted yet. The answer is not awaited. Main thread only.

#include "engine/scene/scene.h"

// The platform name of the camera permission.
inline constexpr const char* kCameraPermission = "android.permission.CAMERA";

// Requests the camera permission through the World's application services when it is not
// granted; does nothing without application services.
void RequestCameraPermissionIfNeeded(sq::World& world);

class CameraPermissionScript : public sq::Component {
 protected:
  void OnStart() override;
};
