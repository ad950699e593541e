#pragma once
// RateGame: the rating prompt. ShowNow puts a dialog in front of everything on the screen: a
// dimmed backdrop that swallows the pointer, and a card with a title, five stars and the buttons
// "Rate" and "Not now". Tapping star k lights stars 1..k. Either button closes the dialog and runs
// every close callback given since it opened, each exactly once. "Rate" with at least one star
// logs the rating and, when a store link was given, opens it through the application services
// (which accept only http and https links).
//
// The dialog's objects are named so that scripted sessions can tap them: `rateBtn`, `notNowBtn`,
// `star1`..`star5`, under the top-level object "RateDialog". Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "packages/di/container.h"

namespace sq {
class UiImage;
}

namespace sq::rating {

class RateGame {
 public:
  static constexpr int kStars = 5;

  using Inject = sq::di::Args<sq::World&>;
  // `storeLink`: the page "Rate" opens once the player chose stars; empty opens nothing.
  explicit RateGame(sq::World& world, std::string storeLink = {});
  ~RateGame();
  RateGame(const RateGame&) = delete;
  RateGame& operator=(const RateGame&) = delete;

  void SetStoreLink(std::string link) { storeLink = std::move(link); }
  const std::string& StoreLink() const { return storeLink; }

  // Opens the dialog at once in the current scene. While it is open a further call only adds
  // its callback, run with the others when the dialog closes. An empty callback is allowed.
  void ShowNow(std::function<void()> onClosed);
  bool IsShown() const;
  // Close callbacks waiting for the open dialog to close.
  std::size_t Waiting() const { return onClosed.size(); }

  // The stars chosen since the dialog opened (0: none).
  int Stars() const { return stars; }
  // What the dialog's controls do: star k (1..5), "Rate", "Not now". Ignored while closed.
  void ChooseStars(int count);
  void Rate();
  void NotNow();

  // The dialog's top-level object while it is open, else null.
  sq::SceneObject* Dialog() const { return dialog.Get(); }

 private:
  void Build();
  void Close();
  void ShowStars();

  sq::World& world;
  std::string storeLink;
  sq::Ref<sq::SceneObject> dialog;
  std::vector<sq::Ref<sq::UiImage>> starImages;
  std::vector<std::function<void()>> onClosed;
  int stars = 0;
  // Expires with this object, so a control tapped after it is gone does nothing.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace sq::rating
