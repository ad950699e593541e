#pragma once
// The game's type list: the one place where every module's component, settings, record and enum
// types (and the default loaders of their assets) are registered, the engine's first. Every
// executable that reads asset files calls it once at start-up, before anything is loaded: the
// `squish` command in main(), the tests in their shared main (squish_test ... TYPES game). A
// module joins with one line in game_types.cpp (docs/types.md).

namespace sq {
class TypeRegistry;
}

// Registers every type of the game in `registry`. Call it once per registry: a second call logs
// every type as registered twice.
void RegisterGameTypes(sq::TypeRegistry& registry);
