#pragma once
// FieldReader: what a field codec sees while it reads one value from an asset file. It knows the
// file and the JSON pointer of the value (for the one-line error), resolves references to
// objects inside the template being read, and references to other assets.
//
// Values are read in one of three modes:
// - Check: while a template file is loaded. The value is read into a scratch variable, internal
//   references are checked against the template's description, assets are loaded (and kept by
//   the template). Any problem fails the load, so instantiation itself cannot fail.
// - Build: while a template is instantiated, into the fresh component, with references resolved
//   in the fresh tree.
// - Direct: while a settings asset is loaded, into the shared settings object.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset_error.h"

namespace sq {

class AssetDatabase;
class Component;
class FieldReader;
class SceneObject;

namespace detail {
// Finds objects of the template being read by path ("." is the template's root; "A/B" is the
// child B of the root's child A). Throws through the reader when the path names no object.
class PathResolver {
 public:
  virtual ~PathResolver() = default;
  // Components of the object at `path`, in component order. In Check mode these are prototype
  // instances that only stand for the component types.
  virtual std::vector<Component*> ComponentsAt(std::string_view path, const FieldReader& r) = 0;
  // The object at `path` (nullptr in Check mode, after checking that it exists).
  virtual SceneObject* ObjectAt(std::string_view path, const FieldReader& r) = 0;
};
}  // namespace detail

class FieldReader {
 public:
  enum class Mode { Check, Build, Direct };

  FieldReader(std::string file, Mode mode) : file_(std::move(file)), mode_(mode) {}
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  Mode GetMode() const { return mode_; }
  bool Checking() const { return mode_ == Mode::Check; }
  const std::string& File() const { return file_; }
  // JSON pointer of the value being read ("/" for the top level).
  std::string Pointer() const;

  // Throws AssetError "<file>: <pointer>: <problem>".
  [[noreturn]] void Fail(std::string_view problem) const;
  // Fails unless `j` is of the JSON type that `expected` names ("a number", "a string", ...).
  [[noreturn]] void FailType(const nlohmann::json& j, std::string_view expected) const;

  // Descends into a member or an element for the lifetime of the returned scope.
  class [[nodiscard]] Scope {
   public:
    explicit Scope(FieldReader& r, std::size_t count = 1) : r_(&r), count_(count) {}
    Scope(Scope&& o) noexcept : r_(std::exchange(o.r_, nullptr)), count_(o.count_) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Scope& operator=(Scope&&) = delete;
    ~Scope() {
      if (r_) r_->path_.resize(r_->path_.size() - count_);
    }

   private:
    FieldReader* r_;
    std::size_t count_;
  };
  Scope Enter(std::string_view key);
  Scope Enter(std::size_t index);
  Scope Enter(const std::vector<std::string>& tokens);
  const std::vector<std::string>& Tokens() const { return path_; }

  // References to objects and components inside the template being read.
  std::vector<Component*> ComponentsAt(std::string_view path) const;
  SceneObject* ObjectAt(std::string_view path) const;

  // A referenced asset of type T by its path under the assets root; fails at the current place
  // when there is no such file or it is not a T, and with the referenced file's own error when
  // that file is malformed. Defined in asset_database.h.
  template <typename T>
  std::shared_ptr<T> Asset(std::string_view path);

  // Set up by the loaders.
  void SetResolver(detail::PathResolver* resolver) { resolver_ = resolver; }
  void SetDatabase(AssetDatabase* db) { db_ = db; }
  // Check mode keeps every loaded asset in `record`; Build mode hands them out again in order.
  void SetRecord(std::vector<std::shared_ptr<void>>* record) { record_ = record; }
  void SetReplay(const std::vector<std::shared_ptr<void>>* replay) {
    replay_ = replay;
    replayIndex_ = 0;
  }

 private:
  std::shared_ptr<void> NextReplayed();
  [[noreturn]] void FailReference(const AssetError& e) const;

  std::string file_;
  Mode mode_;
  std::vector<std::string> path_;  // pointer tokens, unescaped
  detail::PathResolver* resolver_ = nullptr;
  AssetDatabase* db_ = nullptr;
  std::vector<std::shared_ptr<void>>* record_ = nullptr;
  const std::vector<std::shared_ptr<void>>* replay_ = nullptr;
  std::size_t replayIndex_ = 0;
};

// "a number", "an array", ... for error messages.
std::string_view JsonTypeName(const nlohmann::json& j);

}  // namespace sq
