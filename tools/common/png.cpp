/*
 * Checks that a packed pixel buffer matches its stated size, then has stb_image_write encode it to
 * the temporary path that ReplaceFile supplies, so the target is replaced only after the encoder
 * reports success.
 */
#include "tools/common/png.h"

#include "tools/common/replace_file.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace sq::tools {

std::string WritePng(const std::filesystem::path& path, int width, int height, int channels,
                     std::span<const std::uint8_t> pixels) {
  const std::string file = path.string();
  // Each factor is widened to size_t before multiplying, so the product is not computed in int;
  // 256x256x4 needs exactly 262144 bytes.
  if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                           static_cast<std::size_t>(channels))
    return file + ": pixel buffer does not match " + std::to_string(width) + "x" +
           std::to_string(height) + "x" + std::to_string(channels);
  return ReplaceFile(path, "PNG", [&](const std::filesystem::path& temp) {
    return stbi_write_png(temp.string().c_str(), width, height, channels, pixels.data(),
                          width * channels) != 0;
  });
}

}  // namespace sq::tools
