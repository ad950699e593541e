#pragma once
// Stored settings in the browser's local storage (the web build).
//
//   auto settings = sq::LocalStorageStoredSettings::Open();
//
// One item per key: its name is "squish:" and the key percent-encoded (letters, digits and
// "-._~" as they are, every other byte as %XX), so any key, NUL bytes included, round-trips and
// the usual keys stay readable in the browser's tools; its value is the number in decimal. The
// items are read at open; every change is handed to local storage before SetInt returns, so a
// tab closed right after a change keeps it. When local storage cannot be used (storage turned
// off, full), one warning says so and the values live in memory for this page load. Items under
// the prefix that do not parse are left alone and skipped with a warning.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/stored_settings.h"

namespace sq {

namespace local_storage {

// The item name for `key`.
std::string ItemName(std::string_view key);
// The key an item name stands for; nullopt when it is not one of ours.
std::optional<std::string> KeyOfItem(std::string_view name);
// The stored value: an optional '-' and decimal digits within the 32-bit range, nothing else.
std::optional<std::int32_t> ParseValue(std::string_view text);

struct ReadItems {
  std::vector<std::pair<std::string, std::int32_t>> values;
  std::vector<std::string> skipped;  // names of items under the prefix that did not parse
};
// Reads the listing the page hands over: one "name<TAB>value" line per item whose name starts
// with the prefix, the value percent-encoded as the page's encodeURIComponent does.
ReadItems ParseListing(std::string_view listing);

}  // namespace local_storage

class LocalStorageStoredSettings final : public StoredSettings {
 public:
  static std::unique_ptr<LocalStorageStoredSettings> Open();

  void SetInt(std::string_view key, std::int32_t value) override;
  std::int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;

  // False once local storage refused a read or a write: changes then only live in memory.
  bool IsPersistent() const { return persistent_; }

 private:
  LocalStorageStoredSettings() = default;
  void Refused(const char* what);

  MemoryStoredSettings values_;
  bool persistent_ = true;
};

}  // namespace sq
