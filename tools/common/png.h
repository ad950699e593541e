#pragma once
// PNG writing for the authoring tools. The bytes depend only on the pixels, so a tool that
// writes the same pixels writes the same file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace sq::tools {

// Writes width × height pixels of `channels` 8-bit components each (1 grey, 3 RGB, 4 RGBA), rows
// from the top. Writes to a temporary file beside `path` and renames it, so a failed write never
// leaves a partial file. Returns "" or one line naming the file and the problem.
std::string WritePng(const std::filesystem::path& path, int width, int height, int channels,
                     std::span<const std::uint8_t> pixels);

}  // namespace sq::tools
