#pragma once
// The built-in shader sources, embedded at build time from assets/shaders/*.glsl, and the
// pieces they include.

#include <span>
#include <string_view>

namespace sq::detail {

struct BuiltinShaderSource {
  std::string_view file;    // file stem, e.g. "bloom_blur"
  std::string_view source;
};

std::span<const BuiltinShaderSource> BuiltinShaders();
// Pieces of shaders, from assets/shaders/include, named by "#pragma squish include <file stem>".
std::span<const BuiltinShaderSource> BuiltinShaderChunks();

}  // namespace sq::detail
