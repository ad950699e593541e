#pragma once
// Reading an input file whole, with the checks every loader needs before it trusts the bytes:
// only a regular file (never a device, a pipe or a folder), at most a stated size, and, where a
// format names further files, only files inside the folder it allows.
//
//   sq::FileRead r = sq::ReadFile("assets/toys/bun/bun.obj", sq::kMaxMeshFileBytes);
//   if (!r.Ok()) return r.error;  // "assets/toys/bun/bun.obj: is not a regular file"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sq {

// The largest files the loaders read.
inline constexpr std::uint64_t kMaxMeshFileBytes = 256ull << 20;  // glTF, glb, buffers, OBJ
inline constexpr std::uint64_t kMaxDataFileBytes = 256ull << 20;  // vertex caches, scenarios
inline constexpr std::uint64_t kMaxTextFileBytes = 16ull << 20;   // assets, templates, scripts

struct FileRead {
  std::string text;   // the whole file
  std::string error;  // "" on success, else "<file>: <problem>"
  bool Ok() const { return error.empty(); }
};

// Reads the regular file at `path` if it holds at most maxBytes bytes. Never blocks on a pipe or
// a device and never reads more than maxBytes + 1 bytes, however the file changes meanwhile.
FileRead ReadFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Whether `file` lies inside `folder` once every "..", symbolic link and relative part of both
// is resolved (the folder itself is not inside).
bool InsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file);

// The file that `name` (relative, as written in a file in `folder`) names, when it lies inside
// `folder` once every "..", symbolic link and absolute path is resolved; empty otherwise.
std::filesystem::path FileInsideFolder(const std::filesystem::path& folder,
                                       const std::string& name);

}  // namespace sq
