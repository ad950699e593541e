#pragma once
// JSON text parsed with the checks every loader needs: a number out of the range of a double
// (1e400) and nesting deeper than kMaxJsonDepth are refused like syntax errors, with the place.
//
//   sq::JsonParse p = sq::ParseJsonText(text);
//   if (!p.Ok()) return file + ": " + p.error;  // "malformed JSON at line 3, column 9: ..."

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sq {

// The deepest nesting of arrays and objects a JSON input may have.
inline constexpr int kMaxJsonDepth = 256;

struct JsonParse {
  nlohmann::json value;
  std::string error;  // "" on success, else "malformed JSON at line L, column C: <problem>", or
                      // "/<pointer>: the member 'k' is given twice" when duplicates are refused
  bool Ok() const { return error.empty(); }
};

struct JsonParseOptions {
  // A reader keeps only the last of two members with the same name; refuse them instead.
  bool refuseDuplicateMembers = false;
};

JsonParse ParseJsonText(std::string_view text, const JsonParseOptions& options = {});

}  // namespace sq
