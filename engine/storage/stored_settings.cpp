/*
 * Keeps settings in an ordered map; SetInt and DeleteKey report to the current trace, if there is
 * one, before the map changes.
 */
#include "engine/storage/stored_settings.h"

#include "engine/trace/trace.h"

namespace sq {

void MemoryStoredSettings::SetInt(std::string_view key, std::int32_t value) {
  if (auto* t = trace::Current())
    t->Write("store", {{"op", "set"}, {"key", key}, {"value", value}});
  Restore(key, value);
}

void MemoryStoredSettings::Restore(std::string_view key, std::int32_t value) {
  // Searches with the view itself, so a std::string is built only for a new key.
  const auto it = values_.find(key);
  if (it != values_.end())
    it->second = value;
  else
    values_.emplace(std::string(key), value);
}

std::int32_t MemoryStoredSettings::GetInt(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool MemoryStoredSettings::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void MemoryStoredSettings::DeleteKey(std::string_view key) {
  if (auto* t = trace::Current())
    t->Write("store", {{"op", "delete"}, {"key", key}, {"value", nullptr}});
  // A missing key leaves the map unchanged, though the delete was traced.
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace sq
