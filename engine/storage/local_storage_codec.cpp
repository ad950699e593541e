// The item names and values of LocalStorageStoredSettings; plain text work, built on every
// platform so that it is tested with the rest.
#include <algorithm>
#include <charconv>

#include "engine/storage/local_storage_stored_settings.h"

namespace sq::local_storage {
namespace {

// The script that lists the page's items filters on the same text, so the two must change
// together.
constexpr std::string_view kPrefix = "squish:";

bool Unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes %XX escapes; nullopt on a broken escape or, with `strict`, on a byte that should have
// been escaped.
std::optional<std::string> PercentDecode(std::string_view text, bool strict) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      if (strict && !Unreserved(text[i])) return std::nullopt;
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: in "a%4" the escape starts at 1, and 1 + 2 reaches the
    // size of 3, so it is broken.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example, "%2F" gives 2 * 16 + 15 = 47, which is '/'.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::string ItemName(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name(kPrefix);
  for (const char c : key) {
    if (Unreserved(c)) {
      name += c;
    } else {
      // A plain char may be signed, and a negative value would index outside kHex; byte 0xC3
      // becomes "%C3".
      const auto b = static_cast<unsigned char>(c);
      name += '%';
      name += kHex[b >> 4];
      name += kHex[b & 15];
    }
  }
  return name;
}

std::optional<std::string> KeyOfItem(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  // Strict, so a name such as "squish:a b", which ItemName cannot produce, is not taken for a key.
  return PercentDecode(name.substr(kPrefix.size()), true);
}

std::optional<std::int32_t> ParseValue(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow such as "2147483648" sets ec, while "12x" parses as 12 and is caught only by ptr
  // stopping before the end.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

ReadItems ParseListing(std::string_view listing) {
  ReadItems items;
  while (!listing.empty()) {
    // The last line may lack a newline; find then gives npos, which is cut to the size here.
    const std::size_t end = std::min(listing.find('\n'), listing.size());
    const std::string_view line = listing.substr(0, end);
    listing.remove_prefix(std::min(end + 1, listing.size()));
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    std::optional<std::string> key = KeyOfItem(name);
    std::optional<std::int32_t> value;
    // The value is decoded without `strict` because encodeURIComponent leaves some characters,
    // such as '!' and '*', unescaped. A line without a tab gets no value and is listed as skipped.
    if (key && tab != std::string_view::npos)
      if (const auto text = PercentDecode(line.substr(tab + 1), false)) value = ParseValue(*text);
    if (key && value)
      items.values.emplace_back(std::move(*key), *value);
    else
      items.skipped.emplace_back(name);
  }
  return items;
}

}  // namespace sq::local_storage
