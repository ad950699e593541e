#include "softbody/toy_switcher.h"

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

struct ToySwitcherFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::ComponentType<ToySwitcher>(registry, "ToySwitcher")
        .Field("toys", &ToySwitcher::toys)
        .Field("index", &ToySwitcher::index)
        .Field("nameText", &ToySwitcher::nameText)
        .Method("Next", &ToySwitcher::Next)
        .Method("Previous", &ToySwitcher::Previous)
        .Method("Show", &ToySwitcher::Show);
  }
};

void RegisterToySwitcherTypes(sq::TypeRegistry& registry) {
  ToySwitcherFields::Register(registry);
}
