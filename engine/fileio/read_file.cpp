/*
 * Reads files through one descriptor and decides whether a path stays inside a folder. ReadFile
 * opens first and then checks type and size on the open descriptor, so the checks and the reads
 * concern the same file even if the path is replaced meanwhile. FileInsideFolder builds a path
 * from a name and leaves the decision to InsideFolder, which compares both paths after resolving
 * them.
 */
#include "engine/fileio/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sq {

namespace fs = std::filesystem;

FileRead ReadFile(const fs::path& path, std::uint64_t maxBytes) {
  FileRead r;
  const std::string file = path.string();
  auto fail = [&](const std::string& problem) {
    r.text.clear();
    r.error = file + ": " + problem;
    return r;
  };
  // O_NONBLOCK: opening a pipe with no writer must not wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("cannot be read");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("cannot be read");
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes)
    return fail("is larger than " + std::to_string(maxBytes) + " bytes");
  r.text.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  for (;;) {
    if (done == r.text.size()) {
      // The file may have grown since fstat: read on, but never past the limit.
      if (r.text.size() > maxBytes) break;
      // A 7 byte file with a limit of 7 grows the buffer to min(4110, 8) = 8: the spare byte lets
      // the next read tell the end of the file from excess.
      const std::uint64_t grown = std::min<std::uint64_t>(r.text.size() * 2 + 4096, maxBytes + 1);
      r.text.resize(static_cast<std::size_t>(grown));
    }
    const ssize_t n = ::read(fd, r.text.data() + done, r.text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  r.text.resize(done);
  if (done > maxBytes)
    return fail("is larger than " + std::to_string(maxBytes) + " bytes");
  return r;
}

bool InsideFolder(const fs::path& folder, const fs::path& file) {
  if (file.empty() || file.native().find('\0') != std::string::npos) return false;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(file, ec);
  if (ec) return false;
  // For the folder /a/m, the file /a/s.txt gives ../s.txt and is refused, /a/m/b gives b, and the
  // folder itself gives a single dot.
  const fs::path inside = target.lexically_relative(base);
  return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

fs::path FileInsideFolder(const fs::path& folder, const std::string& name) {
  // An absolute name must stop here, since joining it with / would drop the folder.
  if (name.empty() || fs::path(name).is_absolute()) return {};
  const fs::path file = (folder.empty() ? fs::path(".") : folder) / name;
  return InsideFolder(folder, file) ? file : fs::path();
}

}  // namespace sq
