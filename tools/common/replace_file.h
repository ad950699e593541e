#pragma once
// Writing a tool's output file whole or not at all.

#include <filesystem>
#include <functional>
#include <string>

namespace sq::tools {

// Calls `write` with a temporary path beside `path` and, when it returns true, renames the
// temporary file over `path`; a failed write or rename leaves no partial file behind. Returns
// "" or one line naming the file and the problem ("cannot write the <what>").
std::string ReplaceFile(const std::filesystem::path& path, const std::string& what,
                        const std::function<bool(const std::filesystem::path& temp)>& write);

}  // namespace sq::tools
