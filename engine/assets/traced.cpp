/*
 * Builds the trace fields that identify a component, looking up its type name in the global
 * registry.
 */
#include "engine/assets/traced.h"

#include <typeinfo>

#include "engine/assets/type_info.h"

namespace sq {

trace::Fields TracedComponent(const Component& component, const trace::Fields& more) {
  const TypeInfo* type = TypeRegistry::Global().Of(component);
  trace::Fields fields = {{"obj", component.Object().Name()},
                          {"type", type ? type->Name() : typeid(component).name()}};
  // A key in `more` that repeats `obj` or `type` replaces the value set above.
  if (more.is_object())
    for (const auto& [key, value] : more.items()) fields[key] = value;
  return fields;
}

}  // namespace sq
