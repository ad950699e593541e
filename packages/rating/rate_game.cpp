/*
 * Builds a star-rating dialog in the current scene and runs the callers' callbacks when it closes.
 * ShowNow builds the dialog or joins the one on show; the star buttons call ChooseStars, and Rate
 * and NotNow both end in Close, which takes the dialog away before it runs the callbacks. The
 * dialog belongs to the scene and can vanish with it, so these methods check IsShown before they
 * touch it.
 */
#include "packages/rating/rate_game.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "engine/app/app_services.h"
#include "engine/log/log.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace sq::rating {

namespace {

constexpr Color4 kLit{1.0f, 0.76f, 0.16f, 1};
constexpr Color4 kUnlit{0.80f, 0.82f, 0.88f, 1};

// Whether (x, y) lies inside the five-pointed star of outer radius 1 centred on the origin,
// point up (y down as in the picture's rows).
bool InStar(float x, float y) {
  constexpr int kPoints = 10;
  constexpr float kInner = 0.45f;
  float px[kPoints];
  float py[kPoints];
  // Corners alternate between radius 1 and kInner every 36 degrees, starting straight up: corner 0
  // is (0, -1) and corner 5 is (0, 0.45).
  for (int i = 0; i < kPoints; ++i) {
    const float r = i % 2 == 0 ? 1.0f : kInner;
    const float a =
        -std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
    px[i] = r * std::cos(a);
    py[i] = r * std::sin(a);
  }
  bool inside = false;
  for (int i = 0, j = kPoints - 1; i < kPoints; j = i++) {
    // Counts the edges that a ray from the point towards larger x crosses; an odd count means
    // inside. The first test also keeps the divisor from being zero, as the two corners then lie
    // at different heights.
    if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
      inside = !inside;
  }
  return inside;
}

// A white star on transparent pixels, anti-aliased by 4 x 4 samples a pixel; tinted by its image.
std::shared_ptr<const Texture> StarTexture() {
  // Made on the first call and shared by every star image after that.
  static const std::shared_ptr<const Texture> texture = [] {
    constexpr int kSize = 96;
    constexpr int kSamples = 4;
    Image image;
    image.width = image.height = kSize;
    image.rgba.assign(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            // Maps the sample from pixels to -1..1 across the picture, the star's own scale.
            const float u = (static_cast<float>(x) + (sx + 0.5f) / kSamples) / kSize * 2 - 1;
            const float v = (static_cast<float>(y) + (sy + 0.5f) / kSamples) / kSize * 2 - 1;
            // The star reaches 1 above its centre but only about 0.81 below, so it is moved down
            // by 0.06 and shrunk to 0.98; it then spans about -0.92 to 0.85 and keeps clear of the
            // edges.
            hits += InStar(u / 0.98f, (v - 0.06f) / 0.98f) ? 1 : 0;
          }
        // All 16 samples inside give alpha 255, 8 of them give 127.
        image.rgba[(y * kSize + x) * 4 + 3] =
            static_cast<std::uint8_t>(hits * 255 / (kSamples * kSamples));
      }
    }
    return std::make_shared<Texture>(std::move(image), "rate_star");
  }();
  return texture;
}

SceneObject& AddRect(Scene& scene, SceneObject& parent, std::string name, Vec2 anchor,
                     Vec2 position, Vec2 size) {
  SceneObject& o = scene.CreateObject(std::move(name), &parent);
  o.AddComponent<RectTransform>().SetAnchored(anchor, position, size);
  return o;
}

Text& AddText(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 anchor,
              Vec2 position, Vec2 size, float fontSize, Color4 color) {
  SceneObject& o = AddRect(scene, parent, std::move(name), anchor, position, size);
  Text& t = o.AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.alignment = TextAnchor::MiddleCenter;
  t.color = color;
  return t;
}

Button& AddButton(Scene& scene, SceneObject& parent, std::string name, std::string label,
                  Vec2 position, Color4 fill, Color4 labelColor) {
  SceneObject& o = AddRect(scene, parent, std::move(name), {0.5f, 0}, position, {320, 120});
  o.AddComponent<UiImage>().color = fill;
  Button& b = o.AddComponent<Button>();
  b.colors.pressedColor = {0.72f, 0.72f, 0.72f, 1};
  // The stretch is set after the anchored placement, so the label fills its button.
  AddText(scene, o, "Label", std::move(label), {0.5f, 0.5f}, {0, 0}, {320, 120}, 48, labelColor)
      .GetComponent<RectTransform>()
      ->SetStretch();
  return b;
}

}  // namespace

RateGame::RateGame(World& world, std::string storeLink)
    : world(world), storeLink(std::move(storeLink)) {}

RateGame::~RateGame() {
  // Callbacks still waiting are dropped without being called.
  if (SceneObject* o = dialog.Get()) o->GetScene().Destroy(*o);
}

bool RateGame::IsShown() const {
  return static_cast<bool>(dialog);
}

void RateGame::ShowNow(std::function<void()> callback) {
  if (!IsShown()) {
    // A dialog that went with its scene was never closed; its callbacks belonged to that scene.
    onClosed.clear();
    // Set before Build, which colours the stars from this count.
    stars = 0;
    Build();
  }
  // Also reached while a dialog is on show: the callback joins the list, and one Close runs them
  // all in the order they were added.
  onClosed.push_back(std::move(callback));
}

void RateGame::ChooseStars(int count) {
  if (!IsShown()) return;
  // Held within 0..kStars, so -2 becomes 0.
  stars = count < 0 ? 0 : (count > kStars ? kStars : count);
  ShowStars();
}

void RateGame::Rate() {
  if (!IsShown()) return;
  // With no star chosen, Rate just closes: nothing is logged and no link is opened.
  if (stars > 0) {
    Log::Info("Rated {0} of {1} stars", stars, kStars);
    if (!storeLink.empty()) {
      if (auto* services = world.Service<AppServices>())
        services->OpenUrl(storeLink);
      else
        Log::Error("There are no application services to open '{0}' with", storeLink);
    }
  }
  Close();
}

void RateGame::NotNow() {
  if (!IsShown()) return;
  Close();
}

void RateGame::Close() {
  // Used without a null check, so callers must have tested IsShown, as Rate and NotNow do.
  SceneObject* o = dialog.Get();
  o->SetActive(false);  // gone from the screen and the pointer at once
  o->GetScene().Destroy(*o);
  dialog.Reset();
  starImages.clear();
  // Moved into a local list because a callback may call ShowNow, which changes onClosed. The
  // dialog is already reset by then, so such a call builds a new one.
  std::vector<std::function<void()>> callbacks = std::move(onClosed);
  onClosed.clear();
  for (auto& callback : callbacks)
    if (callback) callback();
}

void RateGame::ShowStars() {
  // Reads kStars entries of starImages, so Build must have filled the list first. With stars at 3,
  // indices 0 to 2 are lit.
  for (int i = 0; i < kStars; ++i)
    if (UiImage* star = starImages[static_cast<std::size_t>(i)].Get())
      star->color = i < stars ? kLit : kUnlit;
}

void RateGame::Build() {
  Scene& scene = world.CurrentScene();
  SceneObject& root = scene.CreateObject("RateDialog");
  root.AddComponent<RectTransform>().SetStretch();
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = 30000;  // in front of every other canvas
  canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {1080, 1920};
  canvas.screenMatchMode = CanvasScreenMatch::Expand;

  SceneObject& backdrop = scene.CreateObject("backdrop", &root);
  backdrop.AddComponent<RectTransform>().SetStretch();
  backdrop.AddComponent<UiImage>().color = {0.05f, 0.04f, 0.10f, 0.62f};

  SceneObject& card = AddRect(scene, root, "card", {0.5f, 0.5f}, {0, 0}, {880, 760});
  card.AddComponent<UiImage>().color = {0.99f, 0.98f, 1.0f, 1};
  const Color4 ink{0.16f, 0.13f, 0.28f, 1};
  AddText(scene, card, "title", "Enjoying Squish?", {0.5f, 1}, {0, -110}, {800, 100}, 68, ink);
  AddText(scene, card, "subtitle", "Tap a star to rate the game", {0.5f, 1}, {0, -200}, {800, 70},
          40, {0.42f, 0.40f, 0.52f, 1});

  // The listeners below capture a raw this, so each checks this token first and ignores a click
  // once it has expired. Being weak, it does not extend the life of what it watches.
  const std::weak_ptr<int> token = alive;
  starImages.clear();
  for (int k = 1; k <= kStars; ++k) {
    // Star 3 sits in the middle: k = 1 gives -300, k = 3 gives 0. Steps of 150 leave 20 between
    // stars 130 wide.
    SceneObject& star = AddRect(scene, card, "star" + std::to_string(k), {0.5f, 0.5f},
                                {static_cast<float>(k - 3) * 150.0f, 10}, {130, 130});
    UiImage& image = star.AddComponent<UiImage>();
    image.sprite = StarTexture();
    image.preserveAspect = true;
    starImages.emplace_back(&image);
    Button& button = star.AddComponent<Button>();
    button.colors.pressedColor = {0.8f, 0.8f, 0.8f, 1};
    button.onClick.AddListener([this, token, k] {
      if (!token.expired()) ChooseStars(k);
    });
  }
  ShowStars();

  // The two buttons are placed 360 apart and are 320 wide, which leaves a gap of 40.
  AddButton(scene, card, "notNowBtn", "Not now", {-180, 80}, {0.90f, 0.89f, 0.95f, 1}, ink)
      .onClick.AddListener([this, token] {
        if (!token.expired()) NotNow();
      });
  AddButton(scene, card, "rateBtn", "Rate", {180, 80}, {1.0f, 0.45f, 0.30f, 1}, {1, 1, 1, 1})
      .onClick.AddListener([this, token] {
        if (!token.expired()) Rate();
      });
  // IsShown is true from here on, so the buttons' methods start to act.
  dialog = &root;
}

}  // namespace sq::rating
