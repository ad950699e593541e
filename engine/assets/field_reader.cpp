/*
 * Turns JSON values into C++ values while keeping track of the place in the file, so that a
 * failure becomes one AssetError with file, pointer and problem. A caller enters a member or
 * element, which extends the shared path_ until the returned scope ends, and a codec then reads
 * the value there. ReadFields does this for a whole record by looking up a key in the type's
 * fields and handing the value to that field's read function. References to objects go through the
 * resolver, which must be set before the first one is read. Wired calls are matched to a component
 * and method here, then run later by Invoke.
 */
#include "engine/assets/field_reader.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/assets/fields.h"
#include "engine/assets/type_info.h"
#include "engine/assets/wired_event.h"
#include "engine/log/log.h"

namespace sq {

// The names carry their article because FailType puts them straight into "expected X, got Y".
// Integer, unsigned and float are separate types in the JSON library but read as one kind to the
// author of a file.
std::string_view JsonTypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

// ---- FieldReader ----

std::string FieldReader::Pointer() const {
  if (path_.empty()) return "/";
  std::string out;
  for (const std::string& token : path_) {
    out += '/';
    // Escaped one character at a time, so the '~' of a fresh "~1" is never escaped again: the
    // tokens "a/b" and "c~d" give "/a~1b/c~0d".
    for (char c : token) {
      if (c == '~')
        out += "~0";
      else if (c == '/')
        out += "~1";
      else
        out += c;
    }
  }
  return out;
}

// Callers depend on this never returning: ReadEnum, for one, dereferences its lookup result right
// after the null check that calls it.
void FieldReader::Fail(std::string_view problem) const {
  throw AssetError(fmt::format("{0}: {1}: {2}", file_, Pointer(), problem));
}

void FieldReader::FailType(const nlohmann::json& j, std::string_view expected) const {
  Fail(fmt::format("expected {0}, got {1}", expected, JsonTypeName(j)));
}

// The scope removes its token by cutting the end of path_, so it must be held in a variable while
// the value is read, and nested scopes must end in reverse order.
FieldReader::Scope FieldReader::Enter(std::string_view key) {
  path_.emplace_back(key);
  return Scope(*this);
}

FieldReader::Scope FieldReader::Enter(std::size_t index) {
  path_.push_back(std::to_string(index));
  return Scope(*this);
}

// One scope covers the whole list: three tokens are added here and the same three are cut off
// together when it ends.
FieldReader::Scope FieldReader::Enter(const std::vector<std::string>& tokens) {
  path_.insert(path_.end(), tokens.begin(), tokens.end());
  return Scope(*this, tokens.size());
}

// The resolver receives the reader too, so a path that names no object is reported at the value
// being read.
std::vector<Component*> FieldReader::ComponentsAt(std::string_view path) const {
  if (!resolver_) Fail("references to objects are only allowed inside templates");
  return resolver_->ComponentsAt(path, *this);
}

SceneObject* FieldReader::ObjectAt(std::string_view path) const {
  if (!resolver_) Fail("references to objects are only allowed inside templates");
  return resolver_->ObjectAt(path, *this);
}

// The recorded entries are untyped pointers handed out purely by position, so a codec must ask for
// its assets in the same order in both modes.
std::shared_ptr<void> FieldReader::NextReplayed() {
  // Build mode reads the same values in the same order as the Check pass that recorded them.
  if (replayIndex_ >= replay_->size()) Fail("internal error: asset reference not recorded");
  return (*replay_)[replayIndex_++];
}

// An error of kind Bad keeps the place inside the referenced file. Other kinds are reported again
// at the reference itself, since that is the line to correct.
void FieldReader::FailReference(const AssetError& e) const {
  if (e.GetKind() == AssetError::Kind::Bad) throw e;  // the referenced file's own error
  Fail(e.Problem());
}

// ---- codec helpers ----

namespace detail {

// Fields that `j` leaves out are not touched and keep the object's current values. `object` is
// null in Check mode and is passed on as such, so a field's read function must accept null.
void ReadFields(const TypeInfo& type, void* object, const nlohmann::json& j, FieldReader& r) {
  if (!j.is_object()) r.FailType(j, "an object");
  for (const auto& [key, value] : j.items()) {
    // Entered before the lookup so that an unknown field is reported at its own key instead of at
    // the enclosing object.
    auto scope = r.Enter(key);
    const FieldInfo* f = type.FindField(key);
    if (!f) r.Fail(fmt::format("unknown field '{0}' of {1}", key, type.Name()));
    f->read(object, value, r);
  }
}

double ReadNumber(const nlohmann::json& j, FieldReader& r) {
  if (!j.is_number()) r.FailType(j, "a number");
  return j.get<double>();
}

// `out` must have room for `count` floats. Elements are written as they are read, so a bad third
// element leaves the first two already stored; callers pass a local array and copy it only on
// success.
void ReadFloats(const nlohmann::json& j, float* out, std::size_t count, std::string_view what,
                FieldReader& r) {
  if (!j.is_array()) r.FailType(j, what);
  if (j.size() != count) r.Fail(fmt::format("expected {0}, got an array of {1}", what, j.size()));
  for (std::size_t i = 0; i < count; ++i) {
    auto scope = r.Enter(i);
    FieldCodec<float>::Read(j[i], out[i], r);
  }
}

// Null and an empty string give the same empty result, which the reference codecs take as "no
// reference".
std::string ReadPath(const nlohmann::json& j, FieldReader& r) {
  if (j.is_null()) return {};
  if (!j.is_string()) r.FailType(j, "a path (a string) or null");
  return j.get<std::string>();
}

// Falls back to the C++ type name because this only describes the type; ReadEnum is where an
// unregistered enum becomes an error.
std::string EnumTypeName(std::type_index type) {
  const EnumInfo* e = TypeRegistry::Global().FindEnum(type);
  return e ? e->name : ReadableTypeName(type);
}

long long ReadEnum(const nlohmann::json& j, std::type_index type, FieldReader& r) {
  const EnumInfo* e = TypeRegistry::Global().FindEnum(type);
  if (!e) r.Fail("the enum " + ReadableTypeName(type) + " is not registered");
  if (!j.is_string()) r.FailType(j, "a " + e->name + " name (a string)");
  const std::string name = j.get<std::string>();
  // Collects the names passed over during the search, so when nothing matches it holds the full
  // list for the error message.
  std::string names;
  for (const auto& [n, v] : e->values) {
    if (n == name) return v;
    names += names.empty() ? n : ", " + n;
  }
  r.Fail(fmt::format("unknown {0} '{1}' (one of {2})", e->name, name, names));
}

// Returns 0 to 15, or -1 for any other character, which callers must test before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

// The result holds the C++ type that belongs to `kind`, or the empty argument for None. Going
// through the field codecs gives arguments the same type and range checks as fields.
MethodArg ReadArgument(const nlohmann::json& j, ArgKind kind, FieldReader& r) {
  switch (kind) {
    case ArgKind::Bool: {
      bool v = false;
      FieldCodec<bool>::Read(j, v, r);
      return v;
    }
    case ArgKind::Int: {
      int v = 0;
      FieldCodec<int>::Read(j, v, r);
      return v;
    }
    case ArgKind::Float: {
      float v = 0;
      FieldCodec<float>::Read(j, v, r);
      return v;
    }
    case ArgKind::String: {
      std::string v;
      FieldCodec<std::string>::Read(j, v, r);
      return v;
    }
    case ArgKind::None:
      break;
  }
  return {};
}

}  // namespace

// `raised` is the kind of argument the event passes. Every entry is fully checked in each mode,
// but the list comes back empty in Check mode.
std::vector<WiredCall> ReadWiredCalls(const nlohmann::json& j, ArgKind raised, FieldReader& r) {
  std::vector<WiredCall> calls;
  if (j.is_null()) return calls;
  if (!j.is_array()) r.FailType(j, "a list of {target, method} calls");
  const TypeRegistry& registry = TypeRegistry::Global();
  for (std::size_t i = 0; i < j.size(); ++i) {
    auto callScope = r.Enter(i);
    const nlohmann::json& c = j[i];
    if (!c.is_object()) r.FailType(c, "a call ({\"target\": ..., \"method\": ...})");
    // Rejecting unknown members first means a misspelt optional one, such as "arguments", fails
    // instead of being silently ignored.
    for (const auto& [key, value] : c.items()) {
      if (key != "target" && key != "method" && key != "component" && key != "argument") {
        auto s = r.Enter(key);
        r.Fail("unknown member '" + key + "' of a wired call");
      }
    }
    if (!c.contains("target")) r.Fail("the call has no \"target\"");
    if (!c.contains("method")) r.Fail("the call has no \"method\"");

    std::string path;
    std::vector<Component*> components;
    {
      auto s = r.Enter("target");
      if (!c["target"].is_string()) r.FailType(c["target"], "a path (a string)");
      path = c["target"].get<std::string>();
      components = r.ComponentsAt(path);
    }
    // Stays null when the call names no component type, and then components of any registered type
    // are considered below.
    const TypeInfo* wanted = nullptr;
    if (c.contains("component")) {
      auto s = r.Enter("component");
      if (!c["component"].is_string()) r.FailType(c["component"], "a component type name");
      const std::string name = c["component"].get<std::string>();
      wanted = registry.Find(name);
      if (!wanted || wanted->Kind() != TypeKind::Component)
        r.Fail("unknown component type '" + name + "'");
      // Tested apart from the method search so that a missing component and a missing method give
      // different errors. A component of a derived type counts as present.
      bool present = false;
      for (Component* comp : components)
        if (const TypeInfo* t = registry.Of(*comp); t && t->IsA(*wanted)) present = true;
      if (!present) r.Fail(fmt::format("the object '{0}' has no {1}", path, name));
    }

    auto methodScope = r.Enter("method");
    if (!c["method"].is_string()) r.FailType(c["method"], "a method name (a string)");
    const std::string methodName = c["method"].get<std::string>();
    WiredCall call;
    // The first match in component order wins: if two components both have the method, the earlier
    // one is called unless "component" rules it out.
    for (Component* comp : components) {
      const TypeInfo* t = registry.Of(*comp);
      if (!t || (wanted && !t->IsA(*wanted))) continue;
      if (const MethodInfo* m = t->FindMethod(methodName)) {
        call.target = Ref<Component>(comp);
        call.type = t;
        call.method = m;
        break;
      }
    }
    if (!call.method)
      r.Fail(fmt::format("no registered method '{0}' on {1} of the object '{2}'", methodName,
                         wanted ? "the " + wanted->Name() : "any component", path));
    const ArgKind kind = call.method->arg;
    // A written argument takes precedence over what the event passes. Without one, a method taking
    // no argument fits any event, while one taking an int fits only an event that passes an int.
    if (c.contains("argument")) {
      if (kind == ArgKind::None) r.Fail("the method '" + methodName + "' takes no argument");
      auto s = r.Enter("argument");
      call.argument = ReadArgument(c["argument"], kind, r);
      call.fixed = true;
    } else if (kind != ArgKind::None && kind != raised) {
      r.Fail(
          fmt::format("the method '{0}' takes {1} and the event passes {2}; give the call an "
                      "\"argument\"",
                      methodName, ArgKindName(kind), ArgKindName(raised)));
    }
    // In Check mode the components are prototypes standing in for their types, so a call bound to
    // one must not be kept.
    if (!r.Checking()) calls.push_back(std::move(call));
  }
  return calls;
}

// A target that is gone or destroyed is skipped quietly, since it may disappear after wiring. The
// component is converted to the registered type first because the method is called through an
// untyped pointer.
void Invoke(const WiredCall& call, const MethodArg& raised) {
  Component* c = call.target.Get();
  if (!c || c->IsDestroyed()) return;
  void* object = call.type->FromComponent(*c);
  if (call.method->arg == ArgKind::None)
    call.method->call(object, MethodArg{});
  else
    call.method->call(object, call.fixed ? call.argument : raised);
}

// Wires a call from code. Unlike ReadWiredCalls it logs a mismatch and returns false, leaving
// `calls` unchanged.
bool Wire(std::vector<WiredCall>& calls, Component& target, std::string_view method, ArgKind raised,
          MethodArg fixed) {
  const TypeInfo* t = TypeRegistry::Global().Of(target);
  const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
  if (!m) {
    Log::Error("No registered method '{0}' on {1}", method,
               t ? t->Name() : ReadableTypeName(typeid(target)));
    return false;
  }
  const bool hasFixed = !std::holds_alternative<std::monostate>(fixed);
  // Compares the variant's index with the enum's value, so the alternatives of MethodArg must stay
  // in the order of ArgKind. Nothing is converted: a fixed int does not fit a method that takes a
  // float.
  const bool fixedFits = hasFixed && static_cast<int>(fixed.index()) == static_cast<int>(m->arg);
  if ((hasFixed && !fixedFits) || (!hasFixed && m->arg != ArgKind::None && m->arg != raised)) {
    Log::Error("The method '{0}' of {1} takes {2}", method, t->Name(), ArgKindName(m->arg));
    return false;
  }
  WiredCall call;
  call.target = Ref<Component>(&target);
  call.type = t;
  call.method = m;
  call.fixed = hasFixed;
  call.argument = std::move(fixed);
  calls.push_back(std::move(call));
  return true;
}

}  // namespace detail

// ---- codecs with bodies ----

void FieldCodec<Color4>::Read(const nlohmann::json& j, Color4& out, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      r.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
    float c[4] = {0, 0, 0, 1};
    // Each pass reads two digits, giving three passes for 7 characters and four for 9. For
    // "#ff8000" the second pair is 8 * 16 + 0 = 128, stored as 128 / 255, about 0.5, and alpha
    // keeps its default of 1.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      const int hi = detail::HexDigit(s[1 + i * 2]);
      const int lo = detail::HexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) r.Fail("expected hexadecimal digits in \"" + s + "\"");
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    r.Fail(fmt::format(
        "expected a colour ([r, g, b], [r, g, b, a] or \"#rrggbbaa\"), got {0}",
        j.is_array() ? fmt::format("an array of {0}", j.size()) : std::string(JsonTypeName(j))));
  float c[4] = {0, 0, 0, 1};
  // The size was limited to 3 or 4 above, so the values fit in `c`; with three of them alpha stays
  // 1.
  detail::ReadFloats(j, c, j.size(), "an array of numbers", r);
  out = {c[0], c[1], c[2], c[3]};
}

void FieldCodec<Quat>::Read(const nlohmann::json& j, Quat& out, FieldReader& r) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    r.Fail(fmt::format(
        "expected a rotation ([x, y, z] degrees or [x, y, z, w]), got {0}",
        j.is_array() ? fmt::format("an array of {0}", j.size()) : std::string(JsonTypeName(j))));
  float v[4] = {0, 0, 0, 0};
  detail::ReadFloats(j, v, j.size(), "an array of numbers", r);
  if (j.size() == 3) {
    out = Quat::Euler(v[0], v[1], v[2]);
    return;
  }
  // Scales the quaternion to unit length, so [0, 0, 0, 2] becomes [0, 0, 0, 1].
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
  // Guards the division below; written as a negated comparison, it also rejects NaN.
  if (!(length > 1e-6f)) r.Fail("a rotation quaternion can't have zero length");
  out = {v[0] / length, v[1] / length, v[2] / length, v[3] / length};
}

}  // namespace sq
