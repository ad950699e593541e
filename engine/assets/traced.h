#pragma once
// The session trace's view of a component (engine/trace/trace.h).

#include "engine/scene/scene.h"
#include "engine/trace/trace.h"

namespace sq {

// `obj` (the name of the component's object) and `type` (its registered type name, or the C++
// name when it has none), followed by `more` (an object, or null for nothing).
trace::Fields TracedComponent(const Component& component, const trace::Fields& more = nullptr);

}  // namespace sq
