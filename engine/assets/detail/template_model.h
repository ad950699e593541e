#pragma once
// The parsed, checked description of a JSON template or scene: what Build turns into objects.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/field_reader.h"
#include "engine/assets/type_info.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {
class JsonTemplate;
namespace detail {

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();
  std::vector<std::string> fieldsPointer;     // tokens of the "fields" member
  std::vector<std::shared_ptr<void>> assets;  // referenced assets, in reading order
};

// Field values set on a component inside a nested template instance.
struct OverrideDesc {
  std::string path;         // inside the instance ("." its root)
  ComponentDesc component;  // type: the first component of this type (or derived) there
};

struct NodeDesc {
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<int> layer;
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
  std::shared_ptr<const JsonTemplate> nested;  // an instance of another template
  std::vector<OverrideDesc> overrides;         // only with `nested`
  std::vector<ComponentDesc> components;
  std::vector<NodeDesc> children;
};

// The name, children and component types a node has once built (nested instances expanded).
std::string BuiltName(const NodeDesc& d);
void BuiltChildren(const NodeDesc& d, std::vector<const NodeDesc*>& out);
void BuiltComponents(const NodeDesc& d, std::vector<const TypeInfo*>& out);

// Parses the structure of one node at the reader's current place (fields are checked later by
// CheckFields). `defaultName` names a node without "name" (empty: the name is required).
NodeDesc ParseNode(const nlohmann::json& j, FieldReader& r, AssetDatabase& db,
                   const std::string& defaultName);

// Checks the field values of every component written in `roots` (not those inside nested
// instances, which their own files checked), resolving paths among `roots` (a template has one
// root that "." names; a scene has its top-level objects). Records the referenced assets.
void CheckFields(std::vector<NodeDesc>& roots, bool singleRoot, FieldReader& r, AssetDatabase& db);

// Creates the subtree of `d` on `object` (already created and named), with the components'
// defaults, and the fields of nested instances. Components of `d` written in this file are
// listed in `made` for ApplyFields.
struct Made {
  const ComponentDesc* desc;
  Component* component;
};
void BuildStructure(SceneObject& object, const NodeDesc& d, std::vector<Made>& made);
// Sets the field values of `made`, resolving paths among `roots` (the built objects of the
// description's roots).
void ApplyFields(const std::vector<Made>& made, const std::vector<SceneObject*>& roots,
                 bool singleRoot, const std::string& file);

}  // namespace detail
}  // namespace sq
