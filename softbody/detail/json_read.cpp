/*
 * Reads required JSON values strictly and writes values and files back. The Require functions find
 * a key, then pass the value to a To function that checks type and range; a failure is thrown as a
 * JsonError whose text names the place in the document. Writing follows another convention:
 * WriteFileAtomically returns an error text, empty on success.
 */
#include "softbody/detail/json_read.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/fileio/json_text.h"

namespace Squeezer::detail {

using nlohmann::json;

// Path("body", "mass") gives "body.mass"; at the top level, where `at` is empty, it gives just
// "mass".
std::string Path(const std::string& at, const std::string& key) {
  return at.empty() ? key : at + "." + key;
}

// The result refers into `obj`, so it is valid only while `obj` lives and is not changed. A key
// that is present with a null value counts as found; the type checks of the callers turn it down.
const json& Require(const json& obj, const std::string& key, const std::string& at) {
  const auto it = obj.find(key);
  if (it == obj.end())
    throw JsonError{
        fmt::format("{0}missing required key \"{1}\"", at.empty() ? "" : at + ": ", key)};
  return *it;
}

float ToFloat(const json& v, const std::string& where) {
  if (!v.is_number()) throw JsonError{where + ": expected a number"};
  const double d = v.get<double>();
  const auto f = static_cast<float>(d);
  // Both forms are checked because a number such as 1e39 is finite as a double but too large for a
  // float.
  if (!std::isfinite(d) || !std::isfinite(f))
    throw JsonError{where + ": is not a finite 32-bit float"};
  return f;
}

sq::Vec3 ToVec3(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 3) throw JsonError{where + ": expected an array of 3 numbers"};
  sq::Vec3 out;
  for (int a = 0; a < 3; ++a) {
    const std::string at = fmt::format("{0}[{1}]", where, a);
    out[a] = ToFloat(v[static_cast<std::size_t>(a)], at);
    // The limit itself is allowed, and the error names the single component, such as "centre[1]".
    if (!(std::fabs(out[a]) <= kMaxCoordinate))
      throw JsonError{fmt::format("{0}: {1:g} is beyond ±{2:.0f}", at, out[a], kMaxCoordinate)};
  }
  return out;
}

std::int32_t ToInt32(const json& v, const std::string& where) {
  // The JSON library stores non-negative parsed integers as unsigned, so each kind is compared in
  // its own 64-bit type before narrowing. 3000000000 fails the test and reaches the range error
  // instead of wrapping to a negative number. 3.0 is stored as a floating-point number and gets
  // the "expected an integer" error.
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return static_cast<std::int32_t>(u);
    } else {
      const auto i = v.get<std::int64_t>();
      if (i >= std::numeric_limits<std::int32_t>::min() &&
          i <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(i);
    }
    throw JsonError{where + ": is outside the 32-bit integer range"};
  }
  throw JsonError{where + ": expected an integer"};
}

float RequireFloat(const json& obj, const std::string& key, const std::string& at) {
  return ToFloat(Require(obj, key, at), Path(at, key));
}

sq::Vec3 RequireVec3(const json& obj, const std::string& key, const std::string& at) {
  return ToVec3(Require(obj, key, at), Path(at, key));
}

std::int32_t RequireInt32(const json& obj, const std::string& key, const std::string& at) {
  return ToInt32(Require(obj, key, at), Path(at, key));
}

std::vector<std::int32_t> RequireInt32Array(const json& obj, const std::string& key,
                                            const std::string& at) {
  // An empty array is accepted and gives an empty vector; one bad element rejects the whole array,
  // with its index in the message.
  const json& v = Require(obj, key, at);
  const std::string where = Path(at, key);
  if (!v.is_array()) throw JsonError{where + ": expected an array of integers"};
  std::vector<std::int32_t> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    out.push_back(ToInt32(v[i], fmt::format("{0}[{1}]", where, i)));
  return out;
}

std::string RequireString(const json& obj, const std::string& key, const std::string& at) {
  const json& v = Require(obj, key, at);
  if (!v.is_string()) throw JsonError{Path(at, key) + ": expected a string"};
  return v.get<std::string>();
}

json ParseJson(const std::string& text) {
  sq::JsonParse p = sq::ParseJsonText(text);
  if (!p.Ok()) throw JsonError{p.error};
  return std::move(p.value);
}

// Casting 0.1f straight to double would be written as 0.10000000149011612. Going through the
// shortest text "0.1" gives the double 0.1, which still reads back as the same float. Infinities
// and NaN skip the text step and are returned as they are.
double FloatToJson(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);  // shortest form that reads back as f
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

json Vec3ToJson(sq::Vec3 v) {
  return json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
}

std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path dir = path.parent_path();
  // The temporary file is made in the target's own directory because rename cannot cross file
  // systems. For "out/toy.json" the pattern is "out/.toy.json.XXXXXX"; a bare file name uses the
  // current directory.
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the X's in place, so it needs a writable buffer ending in a null character.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    return fmt::format("{0}: cannot be written: {1}", path.string(), std::strerror(errno));
  std::size_t done = 0;
  // write may take only part of the data: if 4096 of 10000 bytes went out, the next call starts at
  // byte 4096. A call interrupted by a signal is repeated with nothing counted.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The text is copied first, since close and unlink can overwrite errno.
      const std::string err = std::strerror(errno);
      ::close(fd);
      ::unlink(name.data());
      return fmt::format("{0}: cannot be written: {1}", path.string(), err);
    }
    done += static_cast<std::size_t>(n);
  }
  ::fchmod(fd, 0644);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string err = std::strerror(errno);
    ::unlink(name.data());
    return fmt::format("{0}: cannot be written: {1}", path.string(), err);
  }
  // The rename comes last, once the whole text is written and synced. It replaces an existing
  // target in one step, so a reader opening the path finds either the old content or the new, not
  // a half-written file.
  if (std::rename(name.data(), path.c_str()) != 0) {
    const std::string err = std::strerror(errno);
    ::unlink(name.data());
    return fmt::format("{0}: cannot be written: {1}", path.string(), err);
  }
  return "";
}

}  // namespace Squeezer::detail
