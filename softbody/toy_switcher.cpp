#include "softbody/toy_switcher.h"

#include <map>

#include "engine/assets/asset_database.h"

#include "engine/assets/registry.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "softbody/detail/types.h"

void ToySwitcher::SetToys(std::vector<std::shared_ptr<sq::Template>> templates) {
  toys.clear();
  for (auto& t : templates) toys.emplace_back("", std::move(t));
}

void ToySwitcher::OnStart() {
  if (const ToyCatalogue* c = catalogue.Get()) toys.insert(toys.end(), c->toys.begin(), c->toys.end());
  if (toys.empty()) {
    sq::Log::Warning("{0}: the toy switcher has no toys", Object().Name());
    return;
  }
  Show(index);
}

void ToySwitcher::OnUpdate() {
  const sq::Input* input = sq::Input::Of(GetWorld());
  if (!input) return;
  if (const sq::UiSystem* ui = sq::UiSystem::Of(GetWorld()); ui && ui->FocusedField()) return;
  if (input->GetKeyDown(sq::Key::Right)) Next();
  if (input->GetKeyDown(sq::Key::Left)) Previous();
}

void ToySwitcher::Next() {
  Show(index + 1);
}

void ToySwitcher::Previous() {
  Show(index - 1);
}

void ToySwitcher::Show(int i) {
  const int count = Count();
  if (count == 0) return;
  index = ((i % count) + count) % count;
  if (sq::SceneObject* old = current_.Get()) GetScene().Destroy(*old);
  current_.Reset();
  const sq::Template* toy = toys[static_cast<std::size_t>(index)].Get();
  if (!toy) return;
  sq::SceneObject& made = toy->Instantiate(GetScene(), &Object());
  current_ = &made;
  if (sq::Text* text = nameText.Get()) text->SetText(made.Name());
}

// The toy list. A toy that fails to load is left out of the list with its error line, so one bad
// toy never keeps the scene from loading. The templates the check loaded are handed out again
// when the scene is built, one for each toy that loaded: which ones did is kept here, by the
// list's place in the loaded scene description (the same JSON value in both passes).
std::map<const nlohmann::json*, std::vector<bool>>& LoadedToys() {
  static std::map<const nlohmann::json*, std::vector<bool>> loaded;
  return loaded;
}

void ReadToys(const nlohmann::json& j, std::vector<sq::AssetRef<sq::Template>>* out,
              sq::FieldReader& r) {
  if (!j.is_array()) r.FailType(j, "an array of asset paths");
  std::vector<bool> loaded(j.size(), true);
  // A template's check, and a settings asset's only reading (the catalogue), leave bad toys out.
  if (r.Checking() || r.GetMode() == sq::FieldReader::Mode::Direct) {
    std::vector<sq::AssetRef<sq::Template>> toys;
    for (std::size_t i = 0; i < j.size(); ++i) {
      auto scope = r.Enter(i);
      sq::AssetRef<sq::Template> toy;
      try {
        sq::FieldCodec<sq::AssetRef<sq::Template>>::Read(j[i], toy, r);
        toys.push_back(std::move(toy));
      } catch (const sq::AssetError& e) {
        if (!j[i].is_string()) throw;  // a malformed list is the asset's own error
        sq::Log::Error("{0}", e.what());
        loaded[i] = false;
      }
    }
    if (r.Checking()) {
      LoadedToys()[&j] = loaded;
    } else if (out) {
      *out = std::move(toys);
    }
    return;
  }
  if (const auto it = LoadedToys().find(&j); it != LoadedToys().end()) loaded = it->second;
  std::vector<sq::AssetRef<sq::Template>> toys;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!loaded[i]) continue;
    auto scope = r.Enter(i);
    sq::FieldCodec<sq::AssetRef<sq::Template>>::Read(j[i], toys.emplace_back(), r);
  }
  if (out) *out = std::move(toys);
}

struct ToySwitcherFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::ComponentType<ToySwitcher>(registry, "ToySwitcher")
        .Field<std::vector<sq::AssetRef<sq::Template>>>("toys", "an array of asset paths",
                                                        ReadToys, &ToySwitcher::toys)
        .Field("catalogue", &ToySwitcher::catalogue)
        .Field("index", &ToySwitcher::index)
        .Field("nameText", &ToySwitcher::nameText)
        .Method("Next", &ToySwitcher::Next)
        .Method("Previous", &ToySwitcher::Previous)
        .Method("Show", &ToySwitcher::Show);
  }
};

void RegisterToySwitcherTypes(sq::TypeRegistry& registry) {
  sq::SettingsType<ToyCatalogue>(registry, "ToyCatalogue")
      .Field<std::vector<sq::AssetRef<sq::Template>>>("toys", "an array of asset paths", ReadToys,
                                                      &ToyCatalogue::toys);
  ToySwitcherFields::Register(registry);
}
