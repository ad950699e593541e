/*
 * Turns JSON scene objects into a tree of NodeDesc, checks it, and builds live scene objects from
 * it. ParseNode reads the shape and loads nested templates; CheckFields then reads the field
 * values without a target and records the assets they refer to. To build, BuildStructure creates
 * objects and components and lists which description belongs to which component, and ApplyFields
 * afterwards reads the values into them, taking the recorded assets in the same order. Two
 * resolvers follow the same path rules, one over descriptions and one over built objects, so a
 * reference that passes the check can be found again in the build.
 */
#include "engine/assets/detail/template_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/assets/fields.h"
#include "engine/assets/json_template.h"
#include "engine/log/log.h"

namespace sq::detail {

// An instance without a name of its own takes the name of its template's root, through as many
// levels of nesting as there are.
std::string BuiltName(const NodeDesc& d) {
  if (d.name) return *d.name;
  if (d.nested) return BuiltName(d.nested->Root());
  return "Object";
}

// Appends to `out`, the template's children before the node's own, which is the order
// BuildStructure creates them in. Name searches take the first match, so the order decides between
// equal names. The pointers go into the description, which must not change while they are used.
void BuiltChildren(const NodeDesc& d, std::vector<const NodeDesc*>& out) {
  if (d.nested) BuiltChildren(d.nested->Root(), out);
  for (const NodeDesc& c : d.children) out.push_back(&c);
}

void BuiltComponents(const NodeDesc& d, std::vector<const TypeInfo*>& out) {
  if (d.nested) BuiltComponents(d.nested->Root(), out);
  for (const ComponentDesc& c : d.components) out.push_back(c.type);
}

namespace {

// "A/B" -> {"A", "B"}; "." segments are dropped; empty segments fail.
std::vector<std::string> SplitPath(std::string_view path, const FieldReader& r) {
  // "A/./B" gives {"A", "B"} and "." gives an empty list, meaning the starting object. "", "A/"
  // and "A//B" each hold an empty segment and fail.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view seg =
        path.substr(start, end == std::string_view::npos ? end : end - start);
    if (seg.empty()) r.Fail(fmt::format("malformed path '{0}'", path));
    if (seg != ".") out.emplace_back(seg);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Paths among the description (Check mode).
class ModelResolver final : public PathResolver {
 public:
  // With singleRoot, a path starts inside the one root, so `roots` must not be empty; otherwise
  // its first segment names one of the top-level objects. The vector is held by reference and must
  // outlive the resolver.
  ModelResolver(const std::vector<NodeDesc>& roots, bool singleRoot)
      : roots_(roots), singleRoot_(singleRoot) {}

  std::vector<Component*> ComponentsAt(std::string_view path, const FieldReader& r) override {
    const NodeDesc& node = Find(path, r);
    std::vector<const TypeInfo*> types;
    BuiltComponents(node, types);
    std::vector<Component*> out;
    // No component exists yet, so the prototype of each type stands in for it, which lets a
    // reference be checked by type. Types without a prototype are left out.
    for (const TypeInfo* t : types)
      if (Component* p = t->Prototype()) out.push_back(p);
    return out;
  }
  SceneObject* ObjectAt(std::string_view path, const FieldReader& r) override {
    // Called only for its failure when the path leads nowhere; there is no built object to return.
    Find(path, r);
    return nullptr;
  }

 private:
  const NodeDesc& Find(std::string_view path, const FieldReader& r) const {
    // For a scene with the root A and its child B, "A/B" first searches the roots, then A's
    // children. In a template with the root A the same object is just "B".
    const NodeDesc* node = singleRoot_ ? &roots_.front() : nullptr;
    for (const std::string& seg : SplitPath(path, r)) {
      std::vector<const NodeDesc*> candidates;
      if (node)
        BuiltChildren(*node, candidates);
      else
        for (const NodeDesc& n : roots_) candidates.push_back(&n);
      const NodeDesc* next = nullptr;
      for (const NodeDesc* c : candidates) {
        if (BuiltName(*c) == seg) {
          next = c;
          break;
        }
      }
      if (!next) r.Fail(fmt::format("no object at the path '{0}'", path));
      node = next;
    }
    // Reached in a scene with a path such as ".", which has no segment to choose a root.
    if (!node) r.Fail("a scene has no root object; a path starts with a top-level object's name");
    return *node;
  }

  const std::vector<NodeDesc>& roots_;
  bool singleRoot_;
};

// Paths among built objects (Build mode); the description was checked, so they resolve.
class TreeResolver final : public PathResolver {
 public:
  // Holds the list of roots by reference, as ModelResolver does, and starts paths in the same way,
  // so singleRoot must match the value used for the check.
  TreeResolver(const std::vector<SceneObject*>& roots, bool singleRoot)
      : roots_(roots), singleRoot_(singleRoot) {}

  std::vector<Component*> ComponentsAt(std::string_view path, const FieldReader& r) override {
    std::vector<Component*> out;
    for (const auto& c : Find(path, r).Components()) out.push_back(c.get());
    return out;
  }
  SceneObject* ObjectAt(std::string_view path, const FieldReader& r) override {
    return &Find(path, r);
  }

 private:
  SceneObject& Find(std::string_view path, const FieldReader& r) const {
    SceneObject* node = singleRoot_ ? roots_.front() : nullptr;
    for (const std::string& seg : SplitPath(path, r)) {
      SceneObject* next = nullptr;
      if (node) {
        next = node->FindChild(seg);
      } else {
        for (SceneObject* o : roots_)
          if (o->Name() == seg) {
            next = o;
            break;
          }
      }
      if (!next) r.Fail(fmt::format("no object at the path '{0}'", path));
      node = next;
    }
    if (!node) r.Fail("a scene has no root object");
    return *node;
  }

  const std::vector<SceneObject*>& roots_;
  bool singleRoot_;
};

void CheckComponent(ComponentDesc& c, FieldReader& r) {
  // The assets this component refers to are recorded in its own list, in reading order;
  // ApplyFields replays that list. With a null object, ReadFields checks the values and stores
  // none.
  r.SetRecord(&c.assets);
  auto scope = r.Enter(c.fieldsPointer);
  ReadFields(*c.type, nullptr, c.fields, r);
}

// Does not go down into nested templates: their own fields belong to their own load, and only the
// overrides given here are checked.
void CheckNode(NodeDesc& d, FieldReader& r) {
  for (OverrideDesc& o : d.overrides) CheckComponent(o.component, r);
  for (ComponentDesc& c : d.components) {
    r.SetRecord(&c.assets);
    auto scope = r.Enter(c.fieldsPointer);
    ReadFields(*c.type, nullptr, c.fields, r);
  }
  // Ends recording, so the reader does not go on pointing at the last component's list.
  r.SetRecord(nullptr);
  for (NodeDesc& child : d.children) CheckNode(child, r);
}

// Fails on the first member not in `allowed`, at that member's place, and lists the names that are
// accepted. A misspelt optional member would otherwise be ignored.
void CheckKeys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed,
               std::string_view what, FieldReader& r) {
  for (const auto& [key, value] : j.items()) {
    bool ok = false;
    for (std::string_view a : allowed) ok = ok || key == a;
    if (ok) continue;
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    auto scope = r.Enter(key);
    r.Fail(fmt::format("unknown member '{0}' of {1} (one of {2})", key, what, list));
  }
}

// The node at `path` inside the built tree of `root`.
const NodeDesc* FindInside(const NodeDesc& root, std::string_view path, const FieldReader& r) {
  const NodeDesc* node = &root;
  for (const std::string& seg : SplitPath(path, r)) {
    std::vector<const NodeDesc*> children;
    BuiltChildren(*node, children);
    const NodeDesc* next = nullptr;
    for (const NodeDesc* c : children)
      if (BuiltName(*c) == seg) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

OverrideDesc ParseOverride(const nlohmann::json& j, const JsonTemplate& nested, FieldReader& r) {
  if (!j.is_object())
    r.FailType(j, "an override ({\"path\": ..., \"component\": ..., \"fields\": {...}})");
  CheckKeys(j, {"path", "component", "fields"}, "an override", r);
  OverrideDesc o;
  if (!j.contains("path")) r.Fail("the override has no \"path\"");
  if (!j.contains("component")) r.Fail("the override has no \"component\"");
  const NodeDesc* target = nullptr;
  {
    auto scope = r.Enter("path");
    if (!j["path"].is_string()) r.FailType(j["path"], "a path (a string)");
    o.path = j["path"].get<std::string>();
    // The path is followed from the template's root, so "." is the root itself. Children added by
    // the instance are not part of this search.
    target = FindInside(nested.Root(), o.path, r);
    if (!target)
      r.Fail(fmt::format("no object at the path '{0}' inside '{1}'", o.path, nested.AssetPath()));
  }
  {
    auto scope = r.Enter("component");
    if (!j["component"].is_string()) r.FailType(j["component"], "a component type name");
    const std::string name = j["component"].get<std::string>();
    o.component.type = TypeRegistry::Global().Find(name);
    if (!o.component.type || o.component.type->Kind() != TypeKind::Component)
      r.Fail(fmt::format("unknown component type '{0}'", name));
    std::vector<const TypeInfo*> types;
    BuiltComponents(*target, types);
    bool present = false;
    // A base type is accepted too: an override for a base class fits a component of a derived
    // class.
    for (const TypeInfo* t : types) present = present || t->IsA(*o.component.type);
    if (!present) r.Fail(fmt::format("the object '{0}' has no {1}", o.path, name));
  }
  if (j.contains("fields")) {
    auto scope = r.Enter("fields");
    if (!j["fields"].is_object()) r.FailType(j["fields"], "an object of field values");
    o.component.fields = j["fields"];
  }
  // The inner scopes have closed, so the tokens are the place of the override itself, such as
  // /overrides/0, and become /overrides/0/fields. CheckComponent enters that place again later, so
  // errors in the values still point to the right spot.
  o.component.fieldsPointer = r.Tokens();
  o.component.fieldsPointer.push_back("fields");
  return o;
}

ComponentDesc ParseComponent(const nlohmann::json& j, FieldReader& r) {
  if (!j.is_object()) r.FailType(j, "a component ({\"type\": ..., \"fields\": {...}})");
  CheckKeys(j, {"type", "enabled", "fields"}, "a component", r);
  if (!j.contains("type")) r.Fail("the component has no \"type\"");
  ComponentDesc c;
  {
    auto scope = r.Enter("type");
    if (!j["type"].is_string()) r.FailType(j["type"], "a component type name (a string)");
    const std::string name = j["type"].get<std::string>();
    c.type = TypeRegistry::Global().Find(name);
    if (!c.type) r.Fail(fmt::format("unknown component type '{0}'", name));
    if (c.type->Kind() != TypeKind::Component)
      r.Fail(fmt::format("'{0}' is not a component type", name));
    // A prototype is required because ModelResolver offers it to references in place of the
    // component.
    if (c.type->IsAbstract() || !c.type->Prototype())
      r.Fail(fmt::format("the component type '{0}' is abstract", name));
  }
  if (j.contains("enabled")) {
    auto scope = r.Enter("enabled");
    FieldCodec<bool>::Read(j["enabled"], c.enabled, r);
  }
  if (j.contains("fields")) {
    auto scope = r.Enter("fields");
    if (!j["fields"].is_object()) r.FailType(j["fields"], "an object of field values");
    c.fields = j["fields"];
  }
  c.fieldsPointer = r.Tokens();
  c.fieldsPointer.push_back("fields");
  return c;
}

}  // namespace

NodeDesc ParseNode(const nlohmann::json& j, FieldReader& r, AssetDatabase& db,
                   const std::string& defaultName) {
  if (!j.is_object()) r.FailType(j, "an object (a scene object)");
  CheckKeys(
      j,
      {"name", "active", "layer", "transform", "components", "children", "template", "overrides"},
      "an object", r);
  NodeDesc d;
  // Read before the other members: overrides need the loaded template to check against, and the
  // name is optional only when there is one.
  if (j.contains("template")) {
    auto scope = r.Enter("template");
    const std::string path = ReadPath(j["template"], r);
    if (path.empty()) r.Fail("expected the path of a template");
    Loaded<Template> t = db.Load<Template>(path);
    if (!t) {
      // Kind Bad means the fault lies within the template's own file, so its line is passed on
      // unchanged. For a missing file or a wrong kind, the fault is this reference, and the
      // problem is reported at its place here.
      if (t.kind == AssetError::Kind::Bad) throw AssetError(t.error);
      r.Fail(t.problem);
    }
    // Overrides and nesting need the description inside a JsonTemplate, which another kind of
    // Template does not have.
    d.nested = std::dynamic_pointer_cast<const JsonTemplate>(t.asset);
    if (!d.nested) r.Fail(fmt::format("'{0}' is not a JSON template", path));
  }
  if (j.contains("overrides")) {
    auto scope = r.Enter("overrides");
    if (!d.nested) r.Fail("only an instance of a template (with \"template\") has overrides");
    const nlohmann::json& list = j["overrides"];
    if (!list.is_array()) r.FailType(list, "an array of overrides");
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto s = r.Enter(i);
      d.overrides.push_back(ParseOverride(list[i], *d.nested, r));
    }
  }
  if (j.contains("name")) {
    auto scope = r.Enter("name");
    std::string name;
    FieldCodec<std::string>::Read(j["name"], name, r);
    // '/' separates the segments of a path, so an object with one in its name could not be
    // reached.
    if (name.empty() || name.find('/') != std::string::npos)
      r.Fail("an object name must be non-empty and without '/'");
    // Left unset for an instance without a name, so BuiltName falls back on the template's.
    d.name = std::move(name);
  } else if (!d.nested) {
    if (defaultName.empty()) r.Fail("the object has no \"name\"");
    d.name = defaultName;
  }
  // Here and below, a value is stored only when the file gives it. An absent one stays empty, and
  // BuildStructure then leaves what the template set.
  if (j.contains("active")) {
    auto scope = r.Enter("active");
    bool active = true;
    FieldCodec<bool>::Read(j["active"], active, r);
    d.active = active;
  }
  if (j.contains("layer")) {
    auto scope = r.Enter("layer");
    int layer = 0;
    FieldCodec<int>::Read(j["layer"], layer, r);
    if (layer < 0 || layer > 31) r.Fail(fmt::format("the layer {0} is outside 0..31", layer));
    d.layer = layer;
  }
  if (j.contains("transform")) {
    auto scope = r.Enter("transform");
    const nlohmann::json& t = j["transform"];
    if (!t.is_object()) r.FailType(t, "an object {position, rotation, scale}");
    CheckKeys(t, {"position", "rotation", "scale"}, "a transform", r);
    if (t.contains("position")) {
      auto s = r.Enter("position");
      FieldCodec<Vec3>::Read(t["position"], d.position.emplace(), r);
    }
    if (t.contains("rotation")) {
      auto s = r.Enter("rotation");
      FieldCodec<Quat>::Read(t["rotation"], d.rotation.emplace(), r);
    }
    if (t.contains("scale")) {
      auto s = r.Enter("scale");
      FieldCodec<Vec3>::Read(t["scale"], d.scale.emplace(), r);
    }
  }
  if (j.contains("components")) {
    auto scope = r.Enter("components");
    const nlohmann::json& list = j["components"];
    if (!list.is_array()) r.FailType(list, "an array of components");
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto s = r.Enter(i);
      d.components.push_back(ParseComponent(list[i], r));
    }
  }
  if (j.contains("children")) {
    auto scope = r.Enter("children");
    const nlohmann::json& list = j["children"];
    if (!list.is_array()) r.FailType(list, "an array of objects");
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto s = r.Enter(i);
      // The empty default name makes "name" compulsory for a child unless it is an instance of a
      // template.
      d.children.push_back(ParseNode(list[i], r, db, ""));
    }
  }
  return d;
}

void CheckFields(std::vector<NodeDesc>& roots, bool singleRoot, FieldReader& r, AssetDatabase& db) {
  // Covers the whole tree before the first field is read, so a reference may point to an object
  // that comes later in the file.
  ModelResolver resolver(roots, singleRoot);
  r.SetResolver(&resolver);
  r.SetDatabase(&db);
  for (NodeDesc& root : roots) CheckNode(root, r);
  // The resolver is a local object, so the reader must let go of it before returning.
  r.SetResolver(nullptr);
}

// Fills `object` and recurses into the children. Entries added to `made` point into the
// description, which must stay in place until ApplyFields has run.
void BuildStructure(SceneObject& object, const NodeDesc& d, std::vector<Made>& made) {
  // The template goes first into the same object, so the values below replace its own. Overrides
  // are looked up before the instance's own components and children are added, and so meet only
  // what the template built, as in ParseOverride.
  if (d.nested) d.nested->BuildInto(object);
  for (const OverrideDesc& o : d.overrides) {
    // Checked on load: the object and the component are there.
    SceneObject* target = &object;
    std::size_t start = 0;
    // For "A/B", of size 3, the segments are 0 to 1 and 2 to 3; then start is 4 and the loop ends.
    // "." leaves the target at the object itself.
    while (target && start <= o.path.size()) {
      const std::size_t end = std::min(o.path.find('/', start), o.path.size());
      const std::string_view seg = std::string_view(o.path).substr(start, end - start);
      if (seg != "." && !seg.empty()) target = target->FindChild(seg);
      start = end + 1;
    }
    if (!target) continue;
    for (const auto& c : target->Components()) {
      const TypeInfo* t = TypeRegistry::Global().Of(*c);
      // Only the first component that fits is given the override, even when the object has several
      // of that type.
      if (t && t->IsA(*o.component.type)) {
        made.push_back({&o.component, c.get()});
        break;
      }
    }
  }
  if (d.name) object.SetName(*d.name);
  if (d.active) object.SetActive(*d.active);
  if (d.layer) object.SetLayer(*d.layer);
  Transform& t = object.GetTransform();
  if (d.position) t.SetLocalPosition(*d.position);
  if (d.rotation) t.SetLocalRotation(*d.rotation);
  if (d.scale) t.SetLocalScale(*d.scale);
  for (const ComponentDesc& c : d.components) {
    Component& component = c.type->AddTo(object);
    if (!c.enabled) component.SetEnabled(false);
    // Fields wait until the structure is complete, because they may refer to objects and
    // components not yet created. Template overrides come earlier in the list than the components
    // added here.
    made.push_back({&c, &component});
  }
  for (const NodeDesc& child : d.children) {
    SceneObject& o = object.GetScene().CreateObject(BuiltName(child), &object);
    BuildStructure(o, child, made);
  }
}

void ApplyFields(const std::vector<Made>& made, const std::vector<SceneObject*>& roots,
                 bool singleRoot, const std::string& file) {
  TreeResolver resolver(roots, singleRoot);
  FieldReader r(file, FieldReader::Mode::Build);
  r.SetResolver(&resolver);
  for (const Made& m : made) {
    // Each asset reference takes the next recorded object instead of asking the database, so
    // building loads no asset for these fields. This relies on ReadFields going through the same
    // values in the same order as in the check.
    r.SetReplay(&m.desc->assets);
    // Caught for each component on its own, so one failure is logged and the others still get
    // their values.
    try {
      ReadFields(*m.desc->type, m.desc->type->FromComponent(*m.component), m.desc->fields, r);
    } catch (const AssetError& e) {
      // Not expected: the same values passed the check when the file was loaded.
      Log::Error("{0}", e.what());
    }
  }
}

}  // namespace sq::detail
