#pragma once
// ToySwitcher: shows one toy of a list at a time in the play scene and steps through the list
// with the arrow keys (Left, Right) or on-screen buttons wired to Previous and Next. The shown toy
// is a fresh copy of its template, made under this object; the toy it replaces is destroyed at the
// end of that frame. Arrow keys are left to a text field that has the keyboard focus. Main thread
// only.

#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

namespace sq {
class Text;
}

// The toy catalogue: the toys the play scene shows, in order. A settings asset of class
// "ToyCatalogue" whose "toys" lists template paths; `squish toy add` appends to it. A toy that
// fails to load is left out with its error line.
struct ToyCatalogue {
  std::vector<sq::AssetRef<sq::Template>> toys;
};

class ToySwitcher : public sq::Component {
 public:
  void Next();
  void Previous();
  // Shows toy `index` (wrapped into the list).
  void Show(int index);

  int Index() const { return index; }
  int Count() const { return static_cast<int>(toys.size()); }
  // The toy shown now (null before the first frame or with an empty list).
  sq::SceneObject* Current() const { return current_.Get(); }

  // Set-up in code (templates set the same fields from their JSON).
  void SetToys(std::vector<std::shared_ptr<sq::Template>> templates);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  friend struct ToySwitcherFields;
  std::vector<sq::AssetRef<sq::Template>> toys;
  // Its toys follow those of `toys` before the first frame.
  sq::AssetRef<ToyCatalogue> catalogue;
  int index = 0;
  // Shows the shown toy's name, when set.
  sq::Ref<sq::Text> nameText;
  sq::Ref<sq::SceneObject> current_;
};
