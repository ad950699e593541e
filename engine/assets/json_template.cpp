/*
 * Parses a JSON template once into a checked node tree, then builds that tree onto scene objects
 * as often as asked. FromJson does the parsing and throws at the first problem, so only a document
 * that passed can be instantiated. Building replays the stored tree in two passes: structure
 * first, field values second.
 */
#include "engine/assets/json_template.h"

#include <filesystem>

#include "engine/assets/detail/builtin_loaders.h"

namespace sq {

std::shared_ptr<JsonTemplate> JsonTemplate::FromJson(const nlohmann::json& j,
                                                     const std::string& display,
                                                     const std::string& assetPath,
                                                     AssetDatabase& db) {
  FieldReader r(display, FieldReader::Mode::Check);
  if (!j.is_object() || !j.contains("object"))
    r.Fail("expected a template: an object with an \"object\" member (the root object)");
  for (const auto& [key, value] : j.items()) {
    if (key == "object") continue;
    // Must stay alive while Fail runs, so that the error points at this member.
    auto scope = r.Enter(key);
    r.Fail("unknown member '" + key + "' of a template (only \"object\")");
  }
  std::vector<detail::NodeDesc> roots;
  {
    auto scope = r.Enter("object");
    roots.push_back(
        detail::ParseNode(j["object"], r, db, std::filesystem::path(assetPath).stem().string()));
  }
  detail::CheckFields(roots, true, r, db);
  // Taken before the root is moved away: within the argument list below, the order of reading and
  // moving would be unspecified.
  const std::string name = detail::BuiltName(roots.front());
  return std::shared_ptr<JsonTemplate>(
      new JsonTemplate(name, assetPath, display, std::move(roots.front())));
}

void JsonTemplate::Build(SceneObject& root) const {
  BuildInto(root);
}

bool JsonTemplate::RootCarries(std::type_index component) const {
  const TypeInfo* wanted = TypeRegistry::Global().Find(component);
  if (!wanted) return false;
  std::vector<const TypeInfo*> types;
  detail::BuiltComponents(root_, types);
  // IsA also accepts derived types, so asking for a registered base finds them.
  for (const TypeInfo* t : types)
    if (t && t->IsA(*wanted)) return true;
  return false;
}

void JsonTemplate::BuildInto(SceneObject& object) const {
  std::vector<detail::Made> made;
  // The whole structure must exist before fields are applied, since a field may refer to another
  // object in the tree.
  detail::BuildStructure(object, root_, made);
  detail::ApplyFields(made, {&object}, true, display_);
}

namespace detail {
std::shared_ptr<JsonTemplate> LoadJsonTemplate(const AssetLoadRequest& request) {
  return JsonTemplate::FromJson(request.ReadJson(), request.display, request.path, request.db);
}
}  // namespace detail

}  // namespace sq
