#include "tools/common/png.h"

#include <cstdio>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace sq::tools {

std::string WritePng(const std::filesystem::path& path, int width, int height, int channels,
                     std::span<const std::uint8_t> pixels) {
  const std::string file = path.string();
  if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                           static_cast<std::size_t>(channels))
    return file + ": pixel buffer does not match " + std::to_string(width) + "x" +
           std::to_string(height) + "x" + std::to_string(channels);
  std::filesystem::path temp = path;
  temp += ".part";
  if (!stbi_write_png(temp.string().c_str(), width, height, channels, pixels.data(),
                      width * channels)) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return file + ": cannot write the PNG";
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return file + ": cannot replace the file: " + ec.message();
  }
  return "";
}

}  // namespace sq::tools
