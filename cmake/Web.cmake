# The WebAssembly build (`make web`, preset "web"): emscripten from Debian, SDL2 and libsndfile
# compiled for wasm by scripts/install-web-deps.sh into build/web-deps/prefix, the header-only
# libraries from the system's include folder. It builds one target, squish_web (app/web/).
set(SQUISH_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH "wasm libraries built from Debian source")
list(PREPEND CMAKE_FIND_ROOT_PATH ${SQUISH_WEB_DEPS}/prefix)
find_package(SDL2 CONFIG REQUIRED PATHS ${SQUISH_WEB_DEPS}/prefix NO_DEFAULT_PATH)

# The web toolchain's C++ library lacks a few C++20 pieces: engine/compat/web bridges them under
# their standard header names, ahead of the library's own.
add_compile_options(-isystem ${PROJECT_SOURCE_DIR}/engine/compat/web -fexceptions
                    -Wno-deprecated-experimental-coroutine)
# Warnings of the web toolchain's clang that the desktop compiler does not give; the desktop
# build keeps -Werror on everything it reports.
target_compile_options(squish_warnings INTERFACE -Wno-unused-lambda-capture
                       -Wno-unused-private-field -Wno-potentially-evaluated-expression)
add_link_options(-fexceptions)

# Header-only libraries are taken from the system's include folder, one folder or file each (the
# folder as a whole would bring the host's C library along).
set(web_includes ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_includes})
foreach(entry nlohmann fmt stb CLI tiny_gltf.h tiny_obj_loader.h)
  file(CREATE_LINK /usr/include/${entry} ${web_includes}/${entry} SYMBOLIC)
endforeach()
function(squish_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_includes} ${ARGN})
endfunction()
squish_web_headers(nlohmann_json::nlohmann_json)
squish_web_headers(fmt::fmt INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
squish_web_headers(CLI11::CLI11)
squish_web_headers(squish_web_model_headers)
set_property(TARGET squish_web_model_headers PROPERTY INTERFACE_COMPILE_DEFINITIONS
             TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE)
# The two model loaders are compiled here, as their Debian libraries are for the host only.
add_library(squish_web_models STATIC ${PROJECT_SOURCE_DIR}/app/web/model_loaders.cpp)
target_link_libraries(squish_web_models PUBLIC nlohmann_json::nlohmann_json squish_web_model_headers)
add_library(TinyGLTF::TinyGLTF ALIAS squish_web_models)
add_library(tinyobjloader::tinyobjloader ALIAS squish_web_models)

add_library(PkgConfig::SNDFILE INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SNDFILE PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${SQUISH_WEB_DEPS}/prefix/include
  INTERFACE_LINK_LIBRARIES ${SQUISH_WEB_DEPS}/prefix/lib/libsndfile.a)
# No GL loader (WebGL's functions are linked directly), no oneTBB (the page has no threads) and
# no SQLite (stored settings live in local storage): empty stand-ins keep the target lists alike.
foreach(name PkgConfig::EPOXY TBB::tbb SQLite::SQLite3)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endforeach()
add_library(squish_stb INTERFACE)
target_include_directories(squish_stb SYSTEM INTERFACE ${web_includes}/stb)
