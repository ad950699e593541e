#pragma once
// Typed reads of JSON values with messages that name the place ("frames[2].dt: expected a
// number"), and float output that reads back unchanged.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "math/vec.h"
#include "softbody/vertex_cache.h"

namespace Squeezer::detail {

struct JsonError {
  std::string message;
};

// "at.key", or "key" at the top level.
std::string Path(const std::string& at, const std::string& key);

// The value under `key` of object `obj`; throws JsonError when it is missing.
const nlohmann::json& Require(const nlohmann::json& obj, const std::string& key,
                              const std::string& at);

// A number that is finite as a 32-bit float.
float ToFloat(const nlohmann::json& v, const std::string& where);
// Three such numbers, each within ±kMaxCoordinate.
sq::Vec3 ToVec3(const nlohmann::json& v, const std::string& where);
std::int32_t ToInt32(const nlohmann::json& v, const std::string& where);

float RequireFloat(const nlohmann::json& obj, const std::string& key, const std::string& at);
sq::Vec3 RequireVec3(const nlohmann::json& obj, const std::string& key, const std::string& at);
std::int32_t RequireInt32(const nlohmann::json& obj, const std::string& key, const std::string& at);
std::vector<std::int32_t> RequireInt32Array(const nlohmann::json& obj, const std::string& key,
                                            const std::string& at);
std::string RequireString(const nlohmann::json& obj, const std::string& key, const std::string& at);

// The document in `text`; throws JsonError ("malformed JSON at line 3, column 7: ...") when it is
// not JSON, has a number out of range or is nested too deeply.
nlohmann::json ParseJson(const std::string& text);

// The double nearest to the shortest decimal that reads back as f (so 0.1f is written "0.1").
double FloatToJson(float f);
nlohmann::json Vec3ToJson(sq::Vec3 v);

// Writes the whole text to a temporary file beside `path` and renames it over `path`.
// Returns "" or the problem; on failure nothing is left at `path` that was not there before.
std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

}  // namespace Squeezer::detail
