/*
 * Pins down the text form of settings kept as named items: a "squish:" prefix with an escaped key,
 * and a decimal value. The tests go from names to values and then to a whole listing that combines
 * the two.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/storage/local_storage_stored_settings.h"

namespace sq::local_storage {
namespace {

using namespace std::string_literals;

TEST(LocalStorageNames, EveryKeyRoundTripsAndOrdinaryKeysStayReadable) {
  struct Case {
    std::string key;
    std::string name;
  };
  // Letters, digits, "_" and "-.~" stay as they are; the other bytes here become "%" and two
  // uppercase hex digits. Escaping works byte by byte, so é gives %C3%A9 and even the invalid
  // UTF-8 byte FF survives.
  const Case cases[] = {
      {"ItemUnlocked_Duck", "squish:ItemUnlocked_Duck"},
      {"", "squish:"},
      {"a b", "squish:a%20b"},
      {"100%", "squish:100%25"},
      {"tab\tnew\nline", "squish:tab%09new%0Aline"},
      {"nul\0byte"s, "squish:nul%00byte"},
      {"\xC3\xA9t\xC3\xA9 \xFF", "squish:%C3%A9t%C3%A9%20%FF"},
      {"-._~:/?", "squish:-._~%3A%2F%3F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemName(c.key), c.name);
    EXPECT_EQ(KeyOfItem(c.name), c.key);
  }
}

TEST(LocalStorageNames, NamesThatAreNotOursAreRefused) {
  // A wrong prefix, a missing colon, a raw space or non-ASCII byte, and a cut or non-hex escape
  // are each refused.
  for (const char* name : {"other:key", "squish", "squish:a b", "squish:%", "squish:%4",
                           "squish:%G0", "Squish:key", "squish:caf\xC3\xA9"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(KeyOfItem(name), std::nullopt);
  }
}

TEST(LocalStorageValues, OnlyPlainThirtyTwoBitNumbersAreRead) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // 2147483647 is read and 2147483648 is not, with the same step at the negative end.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"true", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseValue(c.text), c.value);
  }
}

TEST(LocalStorageListing, ReadsOurItemsAndSkipsTheRest) {
  // Values are unescaped before parsing: %31%32 becomes 12, while 1%0A2 becomes two digits split
  // by a newline and is refused. The last line needs no newline.
  const ReadItems items = ParseListing(
      "squish:Coins\t120\n"
      "squish:a%20b\t-3\n"
      "\n"
      "squish:Broken\tabc\n"
      "squish:%ZZ\t1\n"
      "squish:NoTab\n"
      "squish:Escaped\t%31%32\n"
      "squish:Spaced\t1%0A2");
  ASSERT_EQ(items.values.size(), 3u);
  EXPECT_EQ(items.values[0], (std::pair<std::string, std::int32_t>{"Coins", 120}));
  EXPECT_EQ(items.values[1], (std::pair<std::string, std::int32_t>{"a b", -3}));
  EXPECT_EQ(items.values[2], (std::pair<std::string, std::int32_t>{"Escaped", 12}));
  // Refused items are listed by their raw names, and the blank line is not listed.
  EXPECT_EQ(items.skipped, (std::vector<std::string>{"squish:Broken", "squish:%ZZ", "squish:NoTab",
                                                     "squish:Spaced"}));
  EXPECT_TRUE(ParseListing("").values.empty());
}

}  // namespace
}  // namespace sq::local_storage
