#pragma once
// Stored settings: 32-bit integers kept by key between runs of the game.
//
// Keys are arbitrary text (spaces, quotes, any Unicode, even embedded NUL bytes) and are compared
// byte for byte. A missing key reads as 0. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sq {

class StoredSettings {
 public:
  virtual ~StoredSettings() = default;

  // Stores `value` under `key`. Persistent stores have committed it when this returns.
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  // The value under `key`, or 0 when there is none.
  virtual std::int32_t GetInt(std::string_view key) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // Removes `key`; a missing key is no error.
  virtual void DeleteKey(std::string_view key) = 0;
};

// Keeps the values for the life of the object: for tests and as the last resort when no file
// can be used.
class MemoryStoredSettings final : public StoredSettings {
 public:
  void SetInt(std::string_view key, std::int32_t value) override;
  std::int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;

  std::size_t Count() const { return values_.size(); }
  // Stores `value` as one read back from elsewhere (a file being opened): the same as SetInt,
  // but not reported as a write.
  void Restore(std::string_view key, std::int32_t value);

 private:
  std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace sq
