# Project-wide helpers: warnings, library and test targets.
include(GoogleTest)

# SQUISH_WERROR is off only in the fuzz preset, whose clang warns where g++ does not.
option(SQUISH_WERROR "Treat compiler warnings as errors" ON)
add_library(squish_warnings INTERFACE)
target_compile_options(squish_warnings INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${SQUISH_WERROR}>:-Werror>)

# squish_library(NAME SOURCES... [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder; public headers at the folder root, internals under detail/.
# Includes are written from the repository root: #include "engine/scene/scene.h".
function(squish_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE squish_warnings ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# squish_test(NAME SOURCES... DEPS ... [LABELS tsan] [TYPES engine|game])
# One GoogleTest binary per folder, registered with CTest; it runs headless (cmake/test_main.cpp).
# LABELS tsan puts it into the ThreadSanitizer run of `make sanitize`. TYPES: before any test,
# the main registers the engine's types (sq::RegisterEngineTypes) or the whole game's
# (RegisterGameTypes), as the programs do at start-up; for tests that read asset files.
function(squish_test name)
  if(EMSCRIPTEN)
    return()  # the web build makes the game only; its test drives the page in a browser
  endif()
  cmake_parse_arguments(ARG "" "TYPES" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock squish_warnings)
  if(ARG_TYPES STREQUAL "engine")
    target_link_libraries(${name} PRIVATE squish_app)
    target_compile_definitions(${name} PRIVATE SQUISH_TEST_ENGINE_TYPES)
  elseif(ARG_TYPES STREQUAL "game")
    target_link_libraries(${name} PRIVATE squish_game_types)
    target_compile_definitions(${name} PRIVATE SQUISH_TEST_GAME_TYPES)
  elseif(ARG_TYPES)
    message(FATAL_ERROR "squish_test(${name}): TYPES is engine or game, not '${ARG_TYPES}'")
  endif()
  target_compile_definitions(${name} PRIVATE SQUISH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if("tsan" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY SQUISH_TSAN_TESTS ${name})
    set(properties LABELS tsan)
  else()
    set(properties LABELS unit)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()
