#pragma once
// Build-step markers: a type marked with them names the functions that the authoring tool's
// build step runs on each of its values before (PreBuildAttribute) and after
// (PostBuildAttribute) a build. They have no effect when the game runs. A marked type lists its
// markers in a static `BuildSteps()`; BuildStepsOf<T>() lists them for any type (none for an
// unmarked one), so a build tool can walk the types it meets in assets.

#include <concepts>
#include <span>
#include <string>
#include <utility>

namespace Main::Scripts::BuildPipeline {

class IFunctionNameGetter {
 public:
  virtual ~IFunctionNameGetter() = default;
  virtual const std::string& FunctionName() const = 0;
};

// Run after a build.
class PostBuildAttribute final : public IFunctionNameGetter {
 public:
  explicit PostBuildAttribute(std::string functionName) : functionName(std::move(functionName)) {}
  const std::string& FunctionName() const override { return functionName; }

 private:
  std::string functionName;
};

// Implemented by what the build step handles after a build; declares nothing.
class IPostBuild {
 public:
  virtual ~IPostBuild() = default;
};

template <typename T>
concept HasBuildSteps = requires {
  { T::BuildSteps() } -> std::convertible_to<std::span<const IFunctionNameGetter* const>>;
};

// The markers of T, in the order T lists them; empty for a type without any.
template <typename T>
std::span<const IFunctionNameGetter* const> BuildStepsOf() {
  if constexpr (HasBuildSteps<T>)
    return T::BuildSteps();
  else
    return {};
}

}  // namespace Main::Scripts::BuildPipeline

namespace Ostvale::GameCore {

// Run before a build.
class PreBuildAttribute final : public Main::Scripts::BuildPipeline::IFunctionNameGetter {
 public:
  explicit PreBuildAttribute(std::string functionName) : functionName(std::move(functionName)) {}
  const std::string& FunctionName() const override { return functionName; }

 private:
  std::string functionName;
};

namespace Editor::BuildPipeline {

// Implemented by what the build step prepares before a build.
class IPreBuild {
 public:
  virtual ~IPreBuild() = default;
  virtual void PrepareBuild() = 0;
};

}  // namespace Editor::BuildPipeline
}  // namespace Ostvale::GameCore
