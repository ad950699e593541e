// The toy light: the bloom switch, the background colours, the mediator and the light button.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effects/background_controller.h"
#include "effects/bloom_controller.h"
#include "effects/light_button.h"
#include "effects/main_camera.h"
#include "effects/mediator.h"
#include "engine/render/bloom.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null/null_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "packages/di/container.h"

namespace {

// Builds a small scene on a null render device and checks how the light button, the mediator, the
// background and the bloom act together. A press reaches LightButton, which switches the toy's
// material and its own picture and, when a Mediator exists, the background and the bloom as well.
// The scene owns the components, so the fixture keeps raw pointers to them, but it owns the
// mediator and a test can drop it. Bloom is checked through its enabled flag, its values and the
// draws recorded for a frame, which exist only after the world has been stepped.
const sq::Color4 kLight{0.9f, 0.85f, 0.8f, 1};
const sq::Color4 kDark{0.05f, 0.04f, 0.1f, 1};

// A main camera with its bloom, a background canvas and, unless a test drops it, a Mediator.
class Lighting : public ::testing::Test {
 protected:
  Lighting() : renderer_(world_, device_) {
    renderer_.SetScreenSize(320, 240);
    sq::SceneObject& cam = Scene().CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 0, -5});
    camera_ = &cam.AddComponent<sq::Camera>();
    camera_->SetMain(true);
    bloom_ = &cam.AddComponent<sq::Bloom>();
    bloomController_ = &cam.AddComponent<BloomController>();
    bloomController_->bloom = bloom_;
    mainCamera_ = &cam.AddComponent<MainCamera>();
    mainCamera_->camera = camera_;
    mainCamera_->bloomController = bloomController_;
    // The bloom starts switched off, so a test that sees bloom passes or an enabled flag knows
    // that its own calls caused them.
    bloom_->SetEnabled(false);

    sq::SceneObject& back = Scene().CreateObject("Background");
    background_ = &back.AddComponent<BackgroundController>();
    background_->canvas = &back.AddComponent<sq::Canvas>();
    background_->image = image_ = &back.AddComponent<sq::UiImage>();
    background_->lightColor = kLight;
    background_->darkColor = kDark;
    background_->ToLight();
    // Made last because it takes references to both components. Being the first mediator alive, it
    // is also the one that Mediator::Instance() hands out.
    mediator_ = std::make_unique<Mediator>(*mainCamera_, *background_);
  }

  sq::Scene& Scene() { return world_.CurrentScene(); }

  // A toy whose own material starts with "_UseEmission" at `emission`, and its light button.
  LightButton& AddToyWithButton(float emission) {
    sq::SceneObject& toy = Scene().CreateObject("Toy");
    toy.AddComponent<sq::MeshFilter>();
    // Each call overwrites renderer, button and buttonImage, so the helpers below speak of the
    // newest toy only.
    renderer = &toy.AddComponent<sq::MeshRenderer>();
    auto material = sq::Material::Create("Squish/Lit", "Toy");
    material->SetFloat("_UseEmission", emission);
    renderer->SetSharedMaterial(material);
    // Keeps the material as it was handed over. After a click the renderer shows a different
    // value, and this handle lets a test see that the original kept its own.
    shared_ = material;

    LightButton* light = nullptr;
    // The lambda fills the button's fields while the object is being built, so they are set before
    // the component starts its work. It captures the local pointer by reference, so the template
    // must not outlive this call.
    const sq::CodeTemplate templ("Light", [&](sq::SceneObject& o) {
      buttonImage = &o.AddComponent<sq::UiImage>();
      button = &o.AddComponent<sq::Button>();
      light = &o.AddComponent<LightButton>();
      light->squeezerRenderer = renderer;
      light->button = button;
      light->onSprite = onSprite;
      light->offSprite = offSprite;
      // All four values differ from the record's defaults. An amount of 3.5 instead of 2.1
      // therefore shows that the button has sent its settings to the bloom.
      light->bloomSettings = {.BlurAmount = 0.25f,
                              .BloomColor = {1, 0.5f, 0.2f, 1},
                              .BloomAmount = 3.5f,
                              .BloomThreshold = 0.4f};
    });
    templ.Instantiate(Scene(), &toy);
    return *light;
  }
  // Reads the material the renderer holds now, not shared_, so it sees the value the toy is
  // actually drawn with.
  float Emission() const { return renderer->SharedMaterial()->GetFloat("_UseEmission"); }
  // Compares texture pointers, not contents. Any sprite other than onSprite, or none, counts as
  // off.
  bool ShowsOn() const { return buttonImage->Sprite() == onSprite; }
  bool IsDark() const { return image_->color == kDark; }
  // Bloom passes drawn in the last frame.
  std::size_t BloomDraws() {
    // Each call advances the world by one frame. The frame counter has then moved on, so the
    // finished frame is Frame() - 1.
    world_.Step(1.0 / 60);
    std::size_t n = 0;
    // Searching backwards from position 0 can only match at the start of the name:
    // "Squish/BloomComposite" counts and "Squish/Lit" does not.
    for (const auto& d : device_.DrawsOfFrame(device_.Frame() - 1))
      if (d.shaderName.rfind("Squish/Bloom", 0) == 0) ++n;
    return n;
  }

  // Declaration order matters: the renderer is built from the world and the device, so both must
  // come before it. The mediator is declared after the world and so is destroyed before the
  // components it refers to.
  sq::World world_;
  sq::NullDevice device_;
  sq::Renderer renderer_;
  sq::Camera* camera_ = nullptr;
  sq::Bloom* bloom_ = nullptr;
  BloomController* bloomController_ = nullptr;
  MainCamera* mainCamera_ = nullptr;
  BackgroundController* background_ = nullptr;
  sq::UiImage* image_ = nullptr;
  std::unique_ptr<Mediator> mediator_;

  sq::MeshRenderer* renderer = nullptr;
  sq::Button* button = nullptr;
  sq::UiImage* buttonImage = nullptr;
  std::shared_ptr<sq::Material> shared_;
  const std::shared_ptr<const sq::Texture> onSprite = std::make_shared<sq::Texture>(2, 2, "On");
  const std::shared_ptr<const sq::Texture> offSprite = std::make_shared<sq::Texture>(2, 2, "Off");
};

TEST_F(Lighting, SetBloomSettingsCopiesTheFourValuesAndNothingElse) {
  const struct {
    const char* name;
    BloomController::BloomSettings settings;
  } rows[] = {
      {"the record's defaults", {}},
      {"other values",
       {.BlurAmount = 1.5f,
        .BloomColor = {0.2f, 0.4f, 0.6f, 0.8f},
        .BloomAmount = 0.5f,
        .BloomThreshold = 0.9f}},
  };
  const BloomController::BloomSettings defaults;
  EXPECT_EQ(defaults.BlurAmount, 0.75f);
  EXPECT_EQ(defaults.BloomColor, sq::Color4::White());
  EXPECT_EQ(defaults.BloomAmount, 2.1f);
  EXPECT_EQ(defaults.BloomThreshold, 0.15f);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // These starting values appear in neither row, so a field that was not copied would fail its
    // check.
    bloom_->blurAmount = 3;
    bloom_->color = sq::Color4::Black();
    bloom_->amount = 7;
    bloom_->threshold = 0.01f;
    bloomController_->SetBloomSettings(row.settings);
    EXPECT_EQ(bloom_->blurAmount, row.settings.BlurAmount);
    EXPECT_EQ(bloom_->color, row.settings.BloomColor);
    EXPECT_EQ(bloom_->amount, row.settings.BloomAmount);
    EXPECT_EQ(bloom_->threshold, row.settings.BloomThreshold);
    // Passing settings must leave the switch alone; turning the bloom on is the job of Enable.
    EXPECT_FALSE(bloom_->Enabled());
  }
}

TEST_F(Lighting, EnableAndDisableSwitchTheBloomPassesOfTheMainCamera) {
  EXPECT_EQ(BloomDraws(), 0u);
  // The amount is set while the bloom is off and has to reach the composite pass once it is
  // enabled.
  bloomController_->SetBloomSettings({.BloomAmount = 3.25f});
  bloomController_->Enable();
  world_.Step(1.0 / 60);
  const auto draws = device_.DrawsOfFrame(device_.Frame() - 1);
  const auto composite = std::find_if(draws.begin(), draws.end(), [](const auto& d) {
    return d.shaderName == "Squish/BloomComposite";
  });
  ASSERT_NE(composite, draws.end());
  EXPECT_FLOAT_EQ(composite->material.GetFloat("_BloomAmount"), 3.25f);
  bloomController_->Disable();
  EXPECT_EQ(BloomDraws(), 0u);
  bloomController_->Enable();
  EXPECT_GT(BloomDraws(), 0u);
}

TEST_F(Lighting, BackgroundIsDrawnByTheMainCameraInItsTwoColours) {
  // Made from a template by the container, as the scene's installer makes it.
  sq::di::Container container(&Scene());
  const sq::CodeTemplate templ("Backdrop", [](sq::SceneObject& o) {
    auto& b = o.AddComponent<BackgroundController>();
    b.canvas = &o.AddComponent<sq::Canvas>();
    b.image = &o.AddComponent<sq::UiImage>();
    b.lightColor = kLight;
    b.darkColor = kDark;
  });
  container.Bind<MainCamera>().FromInstance(*mainCamera_);
  container.Bind<BackgroundController>().FromComponentInNewTemplate(templ);
  BackgroundController* made = container.Resolve<BackgroundController>();
  ASSERT_NE(made, nullptr);
  // The template never sets worldCamera, so finding the main camera here shows that it was filled
  // in while the controller was being made.
  EXPECT_EQ(made->canvas.Get()->worldCamera.Get(), camera_);

  // ToDark comes twice in a row to show that it sets a colour and does not toggle.
  const struct {
    const char* call;
    sq::Color4 shown;
  } steps[] = {{"ToDark", kDark}, {"ToDark", kDark}, {"ToLight", kLight}, {"ToDark", kDark}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.call);
    std::string(step.call) == "ToDark" ? made->ToDark() : made->ToLight();
    EXPECT_EQ(made->image.Get()->color, step.shown);
  }
}

TEST_F(Lighting, MediatorInstanceIsTheFirstOneMade) {
  ASSERT_EQ(Mediator::Instance(), mediator_.get());
  sq::SceneObject& other = Scene().CreateObject("Other Camera");
  auto& otherCamera = other.AddComponent<MainCamera>();
  // A second mediator works with its own camera but does not displace the first one while that is
  // alive.
  const Mediator second(otherCamera, *background_);
  EXPECT_EQ(Mediator::Instance(), mediator_.get());
  EXPECT_EQ(Mediator::Instance()->MainCamera(), mainCamera_);
  EXPECT_EQ(second.MainCamera(), &otherCamera);
  EXPECT_EQ(second.BackgroundController(), background_);

  // Once the first is gone (its scene unloaded) it is no longer handed out, and the next one
  // made takes its place.
  mediator_.reset();
  // The second mediator still exists here, yet it does not move up: only a mediator made while the
  // place is empty takes it.
  EXPECT_EQ(Mediator::Instance(), nullptr);
  const Mediator third(*mainCamera_, *background_);
  EXPECT_EQ(Mediator::Instance(), &third);
}

// Each row makes a toy with "_UseEmission" at `emission` and its button, then clicks (C) and
// destroys the LightButton component (D; the button stays, so its picture can be seen), and
// checks the toy, the picture, the background and the bloom.
TEST_F(Lighting, LightButtonSwitchesTheToyTheBackgroundAndTheBloom) {
  // An emission of exactly 0.5 counts as off, so a click raises it to 1 instead of dropping it to
  // 0. In the "CD" row the click gives emission 1, a dark background and bloom; destroying the
  // component then undoes the last two only.
  const struct {
    const char* name;
    float emission;
    std::string actions;
    float emissionAfter;
    bool showsOn, dark, bloomOn;
  } rows[] = {
      {"off at start", 0, "", 0, false, false, false},
      {"on at start: the picture only, background and bloom untouched", 1, "", 1, true, false,
       false},
      {"0.5 reads as off", 0.5f, "", 0.5f, false, false, false},
      {"0.5 then a click turns it on", 0.5f, "C", 1, true, true, true},
      {"a click turns it on", 0, "C", 1, true, true, true},
      {"a second click turns it off", 0, "CC", 0, false, false, false},
      {"on at start, the first click turns it off", 1, "C", 0, false, false, false},
      {"destroyed while on: the toy keeps glowing, background light, bloom off", 0, "CD", 1, true,
       false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one fixture, so the background, the bloom switch and the bloom values are put
    // back before each toy is made.
    background_->ToLight();
    bloomController_->Disable();
    bloomController_->SetBloomSettings({});
    LightButton& light = AddToyWithButton(row.emission);
    for (char a : row.actions) {
      if (a == 'C') button->Press();
      // The cast picks the overload that destroys a component, so the object with its button and
      // image survives.
      if (a == 'D') Scene().Destroy(static_cast<sq::Component&>(light));
      world_.Step(1.0 / 60);
    }
    EXPECT_EQ(Emission(), row.emissionAfter);
    EXPECT_EQ(ShowsOn(), row.showsOn);
    EXPECT_EQ(IsDark(), row.dark);
    EXPECT_EQ(bloom_->Enabled(), row.bloomOn);
    // The button's settings go to the bloom at every switch; creation leaves them alone.
    EXPECT_EQ(bloom_->amount,
              row.actions.empty() ? BloomController::BloomSettings{}.BloomAmount : 3.5f);
    EXPECT_EQ(shared_->GetFloat("_UseEmission"), row.emission)
        << "the shared material is never changed";
    // Removes the toy before the next row. The renderer pointer dangles from here until
    // AddToyWithButton assigns it again.
    Scene().DestroyImmediate(renderer->Object());
  }
}

TEST_F(Lighting, LightButtonWithoutMediatorSwitchesOnlyTheToy) {
  // With the only mediator gone, Instance() returns null, and the button has to cope with that
  // when pressed.
  mediator_.reset();
  AddToyWithButton(0);
  button->Press();
  EXPECT_EQ(Emission(), 1.0f);
  EXPECT_TRUE(ShowsOn());
  EXPECT_FALSE(IsDark());
  EXPECT_FALSE(bloom_->Enabled());
}

}  // namespace
