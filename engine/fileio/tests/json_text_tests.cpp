/*
 * Checks ParseJsonText against the plain nlohmann parser: the same value for good input, and an
 * error text instead of an exception for bad input.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/fileio/json_text.h"

namespace {

// The array includes the largest unsigned 64-bit integer, which would lose digits if it were read
// as a double.
TEST(ParseJsonText, ReadsTheSameDocumentAsThePlainParser) {
  const std::string text = R"({"a": [1, -2, 3.5, 18446744073709551615, "x", null, true, {"b": {}}]})";
  const sq::JsonParse p = sq::ParseJsonText(text);
  ASSERT_TRUE(p.Ok()) << p.error;
  EXPECT_EQ(p.value, nlohmann::json::parse(text));
  // Nesting up to the limit is read.
  const std::string deep = std::string(sq::kMaxJsonDepth, '[') + std::string(sq::kMaxJsonDepth, ']');
  EXPECT_TRUE(sq::ParseJsonText(deep).Ok());
}

// Each case gives a part of the message that must appear, so the wording around it may vary.
TEST(ParseJsonText, RefusesWhatThePlainParserThrowsOrOverflowsOnWithThePlace) {
  const std::string deep(100000, '[');
  std::string members;
  // 300 nested objects exceed the limit of 256 like the brackets above, but go through the member
  // a, so the error can show a pointer made of names.
  for (int i = 0; i < 300; ++i) members += "{\"a\":";
  const struct {
    std::string text;
    bool refuseDuplicates;
    const char* expected;
  } cases[] = {
      {"{\"a\":\n  1e400}", false, "malformed JSON at line 2, column 7: number overflow"},
      {"[-1e400]", false, "malformed JSON at line 1, column 7: number overflow"},
      // Found by fuzzing the cache, session and scenario readers.
      {"[3e2222]", false, "number overflow parsing '3e2222'"},
      {"[443, 67e01615]", false, "number overflow parsing '67e01615'"},
      {"{\"vertices\": [\n686e60000000]}", false, "at line 2, column 12: number overflow"},
      {"{\"a\": [1,]}", false, "malformed JSON at line 1, column 10: syntax error"},
      {"", false, "malformed JSON at line 1, column 1: syntax error"},
      {deep, false, "nested deeper than 256 levels"},
      {members, false, "/a/a/a/a"},
      {R"({"a": [0, {"b": 1, "b": 2}]})", true, "/a/1/b: the member 'b' is given twice"},
  };
  for (const auto& c : cases) {
    const sq::JsonParse p = sq::ParseJsonText(c.text, {.refuseDuplicateMembers = c.refuseDuplicates});
    EXPECT_FALSE(p.Ok()) << c.expected;
    EXPECT_NE(p.error.find(c.expected), std::string::npos) << p.error;
    // The message must stay on one line even when the input has line breaks.
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
  // Without the option a repeated member keeps the last value, as the plain parser does.
  EXPECT_EQ(sq::ParseJsonText(R"({"b": 1, "b": 2})").value["b"], 2);
}

}  // namespace
