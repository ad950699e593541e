#pragma once
// Font: a TrueType font rasterised with stb_truetype into atlas textures, one per pixel size.
//
// Sizes are the font's em height in pixels (as in "a 38-pixel font"). Text is UTF-8; characters
// outside Latin-1 show as '?'. Positions are pixels from the top-left, y down.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/painter.h"
#include "engine/render/texture.h"
#include "math/math.h"

namespace sq {

struct GlyphQuad {
  Rect rect;  // pixels
  Rect uv;    // in the atlas, v down
};

struct TextLayout {
  std::shared_ptr<const Texture> atlas;
  std::vector<GlyphQuad> quads;
  Vec2 size;  // width of the widest line, height of all lines
};

class Font {
 public:
  ~Font();
  // nullptr with a logged error naming the file when it cannot be read or is not a font.
  static std::shared_ptr<Font> Load(const std::filesystem::path& path);
  // DejaVu Sans from the system (fonts-dejavu-core), loaded once; nullptr with one logged error
  // when it is missing.
  static std::shared_ptr<const Font> Default();
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  float Ascent(float size) const;
  float Descent(float size) const;  // positive, below the baseline
  float LineHeight(float size) const;
  float Advance(char32_t codepoint, float size) const;

  // Width of the widest line and height of all lines.
  Vec2 MeasureText(std::string_view text, float size) const;
  // Lines of `text` after wrapping at spaces to `maxWidth` pixels (no wrapping when <= 0).
  std::vector<std::string> WrapLines(std::string_view text, float size, float maxWidth) const;
  // Glyph quads of the text with the top of the first line at origin, each line starting at
  // origin.x.
  TextLayout Layout(std::string_view text, float size, Vec2 origin = {}) const;
  // The atlas used for text of this size.
  std::shared_ptr<const Texture> Atlas(float size) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sq
