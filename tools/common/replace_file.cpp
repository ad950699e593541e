/*
 * Lets a callback fill a temporary sibling of the target and renames it into place, so the target
 * keeps its old content until the write has succeeded.
 */
#include "tools/common/replace_file.h"

#include <system_error>

namespace sq::tools {

std::string ReplaceFile(const std::filesystem::path& path, const std::string& what,
                        const std::function<bool(const std::filesystem::path& temp)>& write) {
  const std::string file = path.string();
  std::filesystem::path temp = path;
  // Appends to the whole name: a.png becomes a.png.part in the same folder.
  temp += ".part";
  std::error_code ec;
  if (!write(temp)) {
    std::filesystem::remove(temp, ec);
    return file + ": cannot write the " + what;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return file + ": cannot replace the file: " + ec.message();
  }
  return "";
}

}  // namespace sq::tools
