/*
 * Checks the parser that turns session JSON into typed steps, without running an app. One test
 * reads a script with many step kinds, another feeds malformed or excessive scripts and compares
 * the start of each error, and the rest cover nested conditions and the longest session allowed.
 * Errors carry the source name given to the parser and, for well-formed JSON, the path of the
 * offending value.
 */
#include <gtest/gtest.h>

#include "engine/app/session.h"

namespace sq {
namespace {

TEST(SessionScript, ParsesEveryStepKind) {
  const auto script = ParseSessionScript(R"({
    "scene": "scenes/sandbox.json", "size": [300, 400], "dt": 0.02,
    "steps": [{"frames": 2}, {"seconds": 0.5}, {"down": [10, 20], "id": 1}, {"move": [11, 21]},
              {"up": [12, 22]}, {"drag": [[0, 0], [10, 10]], "frames": 5}, {"key": "Tab"},
              {"screenshot": "a/b.png"}, {"log": "hi"}, {"text": "0.25"}]})",
                                         "s.json");
  ASSERT_TRUE(script) << script.error;
  EXPECT_EQ(script->scene, "scenes/sandbox.json");
  EXPECT_EQ(script->width, 300);
  EXPECT_DOUBLE_EQ(script->dt, 0.02);
  ASSERT_EQ(script->steps.size(), 10u);
  // Steps are held as variants, and std::get throws when the alternative is a different one, so
  // each of these lines also checks the kind of the step.
  const auto& down = std::get<SessionScript::Touch>(script->steps[2]);
  EXPECT_EQ(down.kind, SessionScript::TouchKind::Down);
  EXPECT_EQ(down.id, 1);
  EXPECT_EQ(down.pixel, (Vec2{10, 20}));
  // The move step gives no id, so it falls back to touch 0.
  EXPECT_EQ(std::get<SessionScript::Touch>(script->steps[3]).id, 0);
  EXPECT_EQ(std::get<SessionScript::Drag>(script->steps[5]).frames, 5);
  EXPECT_EQ(std::get<SessionScript::TypedText>(script->steps[9]).text, "0.25");
}

TEST(SessionScript, BadInputNamesFileAndPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The limit is 3600 s of game time, waits included. With dt 1, 3000 frames and a timeout of 601
  // make 3601, one too many. A drag takes two frames more than its "frames" value, so 3000 + 599 +
  // 2 is also 3601. At 60 frames a second, 4e7 seconds would be 2.4 billion frames, beyond a
  // signed 32-bit count. In the 1e400 case, column 42 is the last digit of the number.
  const Case cases[] = {
      {"{", "s.json: malformed JSON at line 1, column 2: syntax error"},
      {R"({"steps": []})", "s.json: /scene: missing required key"},
      {R"({"scene": "x", "steps": [{"frames": -1}]})",
       "s.json: /steps/0/frames: expected an integer from 0 to 1000000"},
      {R"({"scene": "x", "steps": [{"down": [1]}]})", "s.json: /steps/0/down: expected [x, y]"},
      {R"({"scene": "x", "steps": [{"jump": 1}]})", "s.json: /steps/0: unknown step"},
      {R"({"scene": "x", "steps": [{"frames": 1, "id": 2}]})",
       "s.json: /steps/0/id: unknown key for this step"},
      {R"({"scene": "x", "steps": [{"screenshot": "../../etc/x.png"}]})",
       "s.json: /steps/0/screenshot: expected a relative .png file name"},
      {R"({"scene": "x", "dt": 0, "steps": []})", "s.json: /dt: expected seconds from 0.001 to 1"},
      // Valid but absurd values that would run for ever, or overflow the frame count.
      {R"({"scene": "x", "dt": 1e-9, "steps": []})", "s.json: /dt: expected seconds from 0.001"},
      {R"({"scene": "x", "steps": [{"seconds": 10000000}]})",
       "s.json: /steps/0: the session runs longer than 3600 seconds of game time"},
      {R"({"scene": "x", "steps": [{"seconds": 4e7}]})",
       "s.json: /steps/0: the session runs longer than 3600"},
      {R"({"scene": "x", "dt": 1, "steps": [{"frames": 3000}, {"drag": [[0, 0], [1, 1]], "frames": 599}]})",
       "s.json: /steps/1: the session runs longer than 3600"},
      {R"({"scene": "x", "steps": [{"seconds": 1e400}]})",
       "s.json: malformed JSON at line 1, column 42: number overflow"},
      {R"({"scene": "x", "steps": [{"frames": 18446744073709551615}]})",
       "s.json: /steps/0/frames: expected an integer from 0 to 1000000"},
      {R"({"scene": "x", "steps": [{"expect": {"seen": "Box"}}]})",
       "s.json: /steps/0/expect/seen: unknown condition"},
      {R"({"scene": "x", "steps": [{"expect": {"shown": "A", "hidden": "B"}}]})",
       "s.json: /steps/0/expect: a condition must be an object with one key"},
      {R"({"scene": "x", "steps": [{"expect": {"stored": {"coins": 1.5}}}]})",
       "s.json: /steps/0/expect/stored/coins: expected an integer or null"},
      {R"({"scene": "x", "steps": [{"expect": {"stored": {"coins": 2147483648}}}]})",
       "s.json: /steps/0/expect/stored/coins: expected a 32-bit integer"},
      {R"({"scene": "x", "steps": [{"expect": {"any": [{"count": {"Toy": -1}}]}}]})",
       "s.json: /steps/0/expect/any/0/count/Toy: expected an integer from 0"},
      {R"({"scene": "x", "steps": [{"expect": {"all": []}}]})",
       "s.json: /steps/0/expect/all: expected a non-empty array of conditions"},
      {R"({"scene": "x", "steps": [{"until": {"shown": "Toy"}}]})",
       "s.json: /steps/0/timeout: missing required key"},
      {R"({"scene": "x", "steps": [{"tap": "Box", "optional": 1}]})",
       "s.json: /steps/0/optional: expected true or false"},
      {R"({"scene": "x", "dt": 1, "steps": [{"frames": 3000}, {"until": {"log": "x"}, "timeout": 601}]})",
       "s.json: /steps/1: the session runs longer than 3600"},
  };
  for (const Case& c : cases) {
    const auto r = ParseSessionScript(c.text, "s.json");
    ASSERT_FALSE(r) << c.text;
    // Only the beginning is compared, so a table entry may leave out the tail of a long message.
    EXPECT_TRUE(r.error.starts_with(c.message)) << r.error;
    // An error has to fit on one line, even when the input itself contains line breaks or the JSON
    // is malformed.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

TEST(SessionScript, ConditionsNestAndSeveralKeysMeanAll) {
  const auto r = ParseSessionScript(R"({"variant": "soft", "steps": [
    {"until": {"any": [{"shown": "Toy"}, {"stored": {"a": 1, "b": null}}]}, "timeout": 2},
    {"tap": "Box", "optional": true, "id": 2}]})",
                                    "s.json");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r->scene, "") << "a variant without a scene starts from the boot scene";
  using Kind = SessionScript::Condition::Kind;
  const auto& until = std::get<SessionScript::Until>(r->steps[0]);
  EXPECT_DOUBLE_EQ(until.timeout, 2);
  ASSERT_EQ(until.condition.kind, Kind::Any);
  // Part 0 is the shown condition. The stored object has two keys, so it becomes an All with one
  // Stored part per key, which keeps "a is 1 and b is absent" a single alternative of the Any.
  const auto& stored = until.condition.parts.at(1);
  ASSERT_EQ(stored.kind, Kind::All);
  ASSERT_EQ(stored.parts.size(), 2u);
  EXPECT_EQ(stored.parts[0].kind, Kind::Stored);
  EXPECT_EQ(stored.parts[0].value, 1);
  EXPECT_EQ(stored.parts[1].name, "b");
  // A JSON null is kept as an empty optional and means that the key must be absent, which differs
  // from a stored 0.
  EXPECT_EQ(stored.parts[1].value, std::nullopt);
  const auto& tap = std::get<SessionScript::Tap>(r->steps[1]);
  EXPECT_TRUE(tap.optional);
  EXPECT_EQ(tap.id, 2);
}

// Sits exactly on the limit: 3000 frames, 598 for the drag and its two extra ones make 3600 at dt
// 1. With 599 the same script is refused in the table of bad input.
TEST(SessionScript, AnHourOfGameTimeIsAllowed) {
  const auto r = ParseSessionScript(
      R"({"scene": "x", "dt": 1, "steps": [{"frames": 3000}, {"drag": [[0, 0], [1, 1]], "frames": 598}]})",
      "s.json");
  EXPECT_TRUE(r) << r.error;
}

}  // namespace
}  // namespace sq
