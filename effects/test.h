#pragma once
// Test: shows one template from the assets in a scene. Before its first frame it loads the
// template at `path` and makes one instance of it at the top level of the scene; a path that does
// not load is logged with the database's error line.

#include <string>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class Test : public sq::Component {
 public:
  std::string path = "Squeezer Items/1_Red_Strawberry_Squeezed";

  // The instance made (null before the first frame, or when the template did not load).
  sq::SceneObject* Instance() const { return instance_.Get(); }

 protected:
  void OnStart() override;

 private:
  sq::Ref<sq::SceneObject> instance_;
};
