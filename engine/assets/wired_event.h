#pragma once
// Designer-wired events: a list of (target object, method) calls set in a template and resolved
// when the template is instantiated, through the target component type's registered methods.
// Raising calls them in list order, then the listeners added in code.
//
// WiredEvent takes no argument; WiredEventOf<float> (or bool, int, std::string) passes its
// argument on to methods that take one of that type. A call may also carry a fixed argument
// set in the template, given to the method in place of the raised one.
//
// JSON: a list of calls, each
//   {"target": "Lamp", "method": "ToOn"}
//   {"target": ".", "component": "AudioSourceSwitch", "method": "SetVolume", "argument": 0.5}
// "target" is a path inside the template ("." its root); "component" picks the component type
// when several on the target have the method (default: the first in component order that does).

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/assets/field_reader.h"
#include "engine/assets/fields.h"
#include "engine/assets/type_info.h"
#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

namespace sq {

namespace detail {
template <typename T>
constexpr ArgKind ArgKindOf() {
  if constexpr (std::is_same_v<T, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<T, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return ArgKind::String;
  else
    static_assert(sizeof(T) == 0, "wired events and methods take bool, int, float or std::string");
}

// One resolved call.
struct WiredCall {
  Ref<Component> target;
  const TypeInfo* type = nullptr;  // the target's registered type
  const MethodInfo* method = nullptr;
  bool fixed = false;  // pass `argument` instead of the raised value
  MethodArg argument;
};

// Reads and resolves the call list; `raised` is the kind the event passes (None for none).
// In Check mode only checks; otherwise returns the resolved calls.
std::vector<WiredCall> ReadWiredCalls(const nlohmann::json& j, ArgKind raised, FieldReader& r);
void Invoke(const WiredCall& call, const MethodArg& raised);
// Resolves one call in code; false (with an error logged) when the method isn't registered.
bool Wire(std::vector<WiredCall>& calls, Component& target, std::string_view method, ArgKind raised,
          MethodArg fixed);
}  // namespace detail

template <typename... Args>
class WiredEventOf {
  static_assert(sizeof...(Args) <= 1, "a wired event passes at most one argument");

 public:
  // Calls the wired methods in order (skipping targets destroyed since), then the listeners.
  void Raise(Args... args) {
    MethodArg raised;
    if constexpr (sizeof...(Args) == 1) raised = MethodArg(args...);
    const std::vector<detail::WiredCall> calls = calls_;  // a call may rewire this event
    for (const detail::WiredCall& c : calls) detail::Invoke(c, raised);
    listeners_.Raise(args...);
  }
  void operator()(Args... args) { Raise(args...); }

  SubscriptionId AddListener(std::function<void(Args...)> fn) {
    return listeners_.Subscribe(std::move(fn));
  }
  bool RemoveListener(SubscriptionId id) { return listeners_.Unsubscribe(id); }

  // Adds a call to a registered method of `target`, as a template would; false (with an error
  // logged) when that method isn't registered for the target's type or takes another argument.
  bool Wire(Component& target, std::string_view method, MethodArg fixed = {}) {
    return detail::Wire(calls_, target, method, RaisedKind(), std::move(fixed));
  }
  std::size_t WiredCount() const { return calls_.size(); }
  // The resolved calls, in raise order (for tools that follow the wiring).
  const std::vector<detail::WiredCall>& Calls() const { return calls_; }
  void ClearWired() { calls_.clear(); }

  static constexpr ArgKind RaisedKind() {
    if constexpr (sizeof...(Args) == 0)
      return ArgKind::None;
    else
      return detail::ArgKindOf<std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>>();
  }

 private:
  template <typename, typename>
  friend struct FieldCodec;
  std::vector<detail::WiredCall> calls_;
  Event<Args...> listeners_;
};

using WiredEvent = WiredEventOf<>;

template <typename... Args>
struct FieldCodec<WiredEventOf<Args...>> {
  static std::string TypeName() { return "a list of {target, method} calls"; }
  static void Read(const nlohmann::json& j, WiredEventOf<Args...>& out, FieldReader& r) {
    std::vector<detail::WiredCall> calls =
        detail::ReadWiredCalls(j, WiredEventOf<Args...>::RaisedKind(), r);
    if (!r.Checking()) out.calls_ = std::move(calls);
  }
};

}  // namespace sq
