#pragma once
// The engine's part of the type list: every component, settings, record and enum type of the
// engine modules, with the default loaders of their assets. The game's list (app/game_types.h)
// calls it first; docs/types.md says how a module joins.

namespace sq {

class TypeRegistry;

// Registers the engine's types in `registry`. Call it once per registry: a second call logs
// every type as registered twice.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace sq
