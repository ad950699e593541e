/*
 * Keeps integer settings in memory and mirrors each change to the browser's local storage through
 * two small JavaScript functions. Opening reads the stored items once into memory, and reads of a
 * setting are answered from there. The first refusal by the browser turns the mirroring off for
 * good, and the object goes on working from memory alone.
 */
#include "engine/storage/local_storage_stored_settings.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/log/log.h"

namespace {

// clang-format off
// Every item whose name starts with "squish:", one "name<TAB>value" line each (the value
// percent-encoded), as text the caller frees; null when local storage cannot be read.
EM_JS(char*, squish_local_storage_list, (), {
  try {
    var lines = [];
    for (var i = 0; i < localStorage.length; ++i) {
      var name = localStorage.key(i);
      if (name !== null && name.startsWith("squish:"))
        lines.push(name + "\t" + encodeURIComponent(localStorage.getItem(name)));
    }
    // With no matching items this is an empty string rather than null, so null is left to mean
    // failure.
    return stringToNewUTF8(lines.join("\n"));
  } catch (e) {
    console.warn("local storage: " + e);
    return 0;
  }
});

// 1 when local storage took the change, 0 when it refused it. A null value removes the item.
EM_JS(int, squish_local_storage_write, (const char* name, const char* value), {
  try {
    // The pointer arrives as a number, so a null one is 0 and takes the removal branch.
    if (value)
      localStorage.setItem(UTF8ToString(name), UTF8ToString(value));
    else
      localStorage.removeItem(UTF8ToString(name));
    return 1;
  } catch (e) {
    console.warn("local storage: " + e);
    return 0;
  }
});
// clang-format on

}  // namespace

namespace sq {

std::unique_ptr<LocalStorageStoredSettings> LocalStorageStoredSettings::Open() {
  std::unique_ptr<LocalStorageStoredSettings> settings(new LocalStorageStoredSettings());
  char* listing = squish_local_storage_list();
  if (!listing) {
    // The caller still gets a usable, empty object; only its persistence is gone.
    settings->Refused("read");
    return settings;
  }
  // The result holds its own copies of the text, so the listing can be freed right after.
  const local_storage::ReadItems items = local_storage::ParseListing(listing);
  std::free(listing);
  // Goes straight to values_, since SetInt of this class would write every item back.
  for (const auto& [key, value] : items.values) settings->values_.Restore(key, value);
  for (const std::string& name : items.skipped)
    Log::Warning("Local storage item '{0}' is not a stored setting; it is left alone", name);
  return settings;
}

void LocalStorageStoredSettings::Refused(const char* what) {
  // Later calls end here, which keeps the warning to one.
  if (!persistent_) return;
  persistent_ = false;
  Log::Warning("Local storage could not be {0}: changes to the settings are not kept", what);
}

void LocalStorageStoredSettings::SetInt(std::string_view key, std::int32_t value) {
  // Memory is updated first, so the new value can be read back even when the write is refused.
  values_.SetInt(key, value);
  // The temporary strings live until the whole expression ends, so both pointers are valid during
  // the call. ItemName escapes NUL bytes, so the C string carries the full key.
  if (persistent_ && !squish_local_storage_write(local_storage::ItemName(key).c_str(),
                                                 std::to_string(value).c_str()))
    Refused("written");
}

std::int32_t LocalStorageStoredSettings::GetInt(std::string_view key) const {
  return values_.GetInt(key);
}

bool LocalStorageStoredSettings::HasKey(std::string_view key) const {
  return values_.HasKey(key);
}

void LocalStorageStoredSettings::DeleteKey(std::string_view key) {
  values_.DeleteKey(key);
  if (persistent_ && !squish_local_storage_write(local_storage::ItemName(key).c_str(), nullptr))
    Refused("written");
}

}  // namespace sq
