#pragma once
// NewItemView: the new-toy screen's controls (back, gallery, restart), each only reported; the
// middle of the screen belongs to the unpacker and the toy's preview. The container calls
// Construct before OnCreate. Main thread only.

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/controls.h"
#include "packages/di/container.h"
#include "shell/ui/menu_item.h"
#include "shell/ui/screen_buttons.h"

namespace Main::Scripts::UI {

class NewItemView final : public MenuItem, public sq::di::Injectable<NewItemView> {
 public:
  sq::Ref<sq::Button> backBtn;
  sq::Ref<sq::Button> galleryBtn;
  sq::Ref<sq::Button> restartButton;

  sq::Event<> onBackBtnClick;
  sq::Event<> onGalleryBtnClick;
  sq::Event<> onRestartBtnClick;

  void Construct() {
    AttachButton(*this, backBtn, "backBtn", [this] { OnBackBtnClick(); });
    AttachButton(*this, galleryBtn, "galleryBtn", [this] { OnGalleryBtnClick(); });
    AttachButton(*this, restartButton, "restartButton", [this] { RestartBtnClick(); });
  }

 private:
  void OnBackBtnClick() { onBackBtnClick.Raise(); }
  void OnGalleryBtnClick() { onGalleryBtnClick.Raise(); }
  void RestartBtnClick() { onRestartBtnClick.Raise(); }
};

}  // namespace Main::Scripts::UI
