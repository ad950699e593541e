#pragma once
// JsonTemplate: a template loaded from a JSON file under the assets root (see docs/assets.md
// for the format). Everything in it is checked when it is loaded: component types, field
// names and values, paths of references inside the template, referenced assets and nested
// templates. A template that loaded can always be instantiated; each instance is a fresh tree
// whose internal references and wired events point into that same instance.
//
//   auto toy = db.Load<sq::Template>("templates/toy.json");
//   sq::SceneObject& copy = toy->Instantiate(world.CurrentScene());

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <typeindex>

#include "engine/assets/asset_database.h"
#include "engine/assets/detail/template_model.h"
#include "engine/scene/scene.h"

namespace sq {

class JsonTemplate final : public Template {
 public:
  // Reads a template document; throws AssetError naming `display` and the place in `j`.
  static std::shared_ptr<JsonTemplate> FromJson(const nlohmann::json& j, const std::string& display,
                                                const std::string& assetPath, AssetDatabase& db);

  const std::string& AssetPath() const { return assetPath_; }
  const detail::NodeDesc& Root() const { return root_; }
  // Whether the root of every instance carries a component of the registered type `component`
  // or of a type registered as deriving from it (nested instances included).
  bool RootCarries(std::type_index component) const;

 protected:
  void Build(SceneObject& root) const override;

 private:
  JsonTemplate(std::string name, std::string assetPath, std::string display, detail::NodeDesc root)
      : Template(std::move(name)),
        assetPath_(std::move(assetPath)),
        display_(std::move(display)),
        root_(std::move(root)) {}
  friend void detail::BuildStructure(SceneObject&, const detail::NodeDesc&,
                                     std::vector<detail::Made>&);
  // Builds this template's tree onto `object` and sets all of its fields.
  void BuildInto(SceneObject& object) const;

  std::string assetPath_;
  std::string display_;
  detail::NodeDesc root_;
};

}  // namespace sq
