// The main of every GoogleTest binary: tests run headless unless the environment says otherwise.
// A binary built with TYPES (cmake/Squish.cmake) first registers the engine's or the game's
// types, as the programs do at start-up.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(SQUISH_TEST_GAME_TYPES)
#include "app/game_types.h"
#include "engine/assets/type_info.h"
#elif defined(SQUISH_TEST_ENGINE_TYPES)
#include "engine/app/engine_types.h"
#include "engine/assets/type_info.h"
#endif

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a real GL context on Mesa, no display
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#if defined(SQUISH_TEST_GAME_TYPES)
  RegisterGameTypes(sq::TypeRegistry::Global());
#elif defined(SQUISH_TEST_ENGINE_TYPES)
  sq::RegisterEngineTypes(sq::TypeRegistry::Global());
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
