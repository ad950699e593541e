/*
 * Turns UTF-8 text into measured sizes, wrapped lines and textured quads with stb_truetype. Load
 * reads the whole font into an Impl, and the metric methods scale its font units to pixels. Layout
 * takes the atlas for the rounded size from AtlasFor, which builds it on first use and keeps it,
 * then places glyphs in atlas pixels and scales them to the size asked for. MeasureText and
 * WrapLines work from the metrics alone and need no atlas. The atlas map is the state that changes
 * after loading, and a mutex guards it.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/log/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sq {
namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 256 - kFirstChar;  // Latin-1
constexpr int kMaxAtlasSize = 160;            // larger text scales the 160-pixel atlas

// Decodes UTF-8; malformed bytes read as '?'.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or an
    // invalid lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(U'?');
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For "é" (C3 A9) the mask is 0x7F >> 2 = 0x1F, leaving 3,
    // and the next byte makes it 3 << 6 | 0x29 = 0xE9.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : U'?');
    // After a bad sequence it moves on by one byte, so a valid character that starts inside the
    // broken one is still decoded.
    i += ok ? static_cast<std::size_t>(len) : 1;
  }
  return out;
}

}  // namespace

struct Font::Impl {
  struct Atlas {
    int pixelSize = 0;
    std::shared_ptr<Texture> texture;
    std::vector<stbtt_packedchar> chars;
  };
  // The stbtt_fontinfo points into these bytes, so they must stay unchanged for as long as the
  // font lives.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  mutable std::mutex mutex;
  mutable std::map<int, Atlas> atlases;

  // Pixels per font unit with the em square mapped to `size`: at 2048 units per em, size 32 gives
  // 1/64.
  float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }

  // Index into Atlas::chars. 'A' (65) gives 33; control characters and those above 255 give 31,
  // the slot of '?'.
  static int Glyph(char32_t cp) {
    return (cp >= static_cast<char32_t>(kFirstChar) && cp < 256) ? static_cast<int>(cp) - kFirstChar
                                                               : '?' - kFirstChar;
  }

  // The reference stays valid after the lock is released, because std::map nodes do not move and
  // no entry is erased. The lock is held while rasterising, so two threads that want the same size
  // do not both build it.
  const Atlas& AtlasFor(float size) const {
    const int px = std::clamp(static_cast<int>(std::lround(size)), 4, kMaxAtlasSize);
    std::lock_guard lock(mutex);
    if (auto it = atlases.find(px); it != atlases.end()) return it->second;
    Atlas atlas;
    atlas.pixelSize = px;
    atlas.chars.resize(kCharCount);
    // Estimated room for a glyph, used to guess the first atlas side. At 16 pixels a cell is 22.8,
    // 224 cells plus a tenth need about 128,000 pixels, and the side becomes 512.
    const float cell = static_cast<float>(px) * 1.3f + 2.0f;
    int dim = 64;
    while (static_cast<float>(dim) * static_cast<float>(dim) < cell * cell * kCharCount * 1.1f) dim *= 2;
    std::vector<unsigned char> alpha;
    // Packing can still run out of room, so it starts again with a cleared bitmap of twice the
    // side, up to 4096.
    for (;; dim *= 2) {
      alpha.assign(static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim), 0);
      stbtt_pack_context pc;
      if (!stbtt_PackBegin(&pc, alpha.data(), dim, dim, 0, 1, nullptr)) break;
      stbtt_pack_range range{};
      // STBTT_POINT_SIZE makes stb map the em to the size, as Scale does; a plain number would
      // mean the height from ascent to descent.
      range.font_size = STBTT_POINT_SIZE(static_cast<float>(px));
      range.first_unicode_codepoint_in_range = kFirstChar;
      range.num_chars = kCharCount;
      range.chardata_for_range = atlas.chars.data();
      const int ok = stbtt_PackFontRanges(&pc, data.data(), 0, &range, 1);
      stbtt_PackEnd(&pc);
      if (ok || dim >= 4096) break;
    }
    Image img;
    img.width = img.height = dim;
    img.rgba.resize(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      // White everywhere with the coverage in alpha, so a tint colours the glyph without darkening
      // its edges.
      img.rgba[i * 4 + 0] = img.rgba[i * 4 + 1] = img.rgba[i * 4 + 2] = 255;
      img.rgba[i * 4 + 3] = alpha[i];
    }
    atlas.texture = std::make_shared<Texture>(std::move(img), "FontAtlas" + std::to_string(px));
    return atlases.emplace(px, std::move(atlas)).first->second;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    Log::Error("{0}: cannot read the font", path.string());
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (impl->data.size() < 12 || offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    Log::Error("{0}: not a TrueType font", path.string());
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  // The constructor is private, which rules out std::make_shared here.
  return std::shared_ptr<Font>(new Font(std::move(impl)));
}

std::shared_ptr<const Font> Font::Default() {
  // A failed load is remembered too: later calls return the same nullptr and do not try the file
  // again.
  static const std::shared_ptr<const Font> font = Load(kDefaultPath);
  return font;
}

float Font::Ascent(float size) const { return static_cast<float>(impl_->ascent) * impl_->Scale(size); }
// stb measures descent upwards from the baseline, so it is normally negative and the minus makes
// it positive.
float Font::Descent(float size) const { return static_cast<float>(-impl_->descent) * impl_->Scale(size); }
float Font::LineHeight(float size) const {
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(size);
}

float Font::Advance(char32_t cp, float size) const {
  int advance = 0, lsb = 0;
  // The same fallback as Impl::Glyph, so the measured width is that of the '?' that is drawn.
  const char32_t shown = (cp >= 32 && cp < 256) ? cp : U'?';
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(shown), &advance, &lsb);
  return static_cast<float>(advance) * impl_->Scale(size);
}

// Adds up advances and kerning in the same order as Layout. Empty text is one line high, and a
// trailing newline counts as one more line.
Vec2 Font::MeasureText(std::string_view text, float size) const {
  float widest = 0, line = 0;
  int lines = 1;
  const std::u32string cps = DecodeUtf8(text);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    line += Advance(cps[i], size);
    // Kerning applies between neighbours on one line, so the last character before a break gets
    // none.
    if (i + 1 < cps.size() && cps[i + 1] != U'\n')
      line += static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(cps[i]),
                                                               static_cast<int>(cps[i + 1]))) *
              impl_->Scale(size);
  }
  return {std::max(widest, line), LineHeight(size) * static_cast<float>(lines)};
}

// Each newline ends a paragraph, and each paragraph gives at least one line, so empty text returns
// one empty string. A word wider than `maxWidth` gets its own line and is not split.
std::vector<std::string> Font::WrapLines(std::string_view text, float size, float maxWidth) const {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view para = text.substr(start, nl == std::string_view::npos ? text.size() - start : nl - start);
    if (maxWidth <= 0) {
      out.emplace_back(para);
    } else {
      std::string line;
      std::size_t i = 0;
      // `<=` lets an empty paragraph, or the empty word after a trailing space, pass through once.
      while (i <= para.size()) {
        std::size_t sp = para.find(' ', i);
        if (sp == std::string_view::npos) sp = para.size();
        const std::string_view word = para.substr(i, sp - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // Measures the whole candidate, so kerning around the space counts. If "aa bb" fits and
        // "aa bb cc" does not, "aa bb" is emitted and "cc" starts the next line, without the space
        // between them.
        if (!line.empty() && MeasureText(candidate, size).x > maxWidth) {
          out.push_back(std::move(line));
          line = std::string(word);
        } else {
          line = std::move(candidate);
        }
        i = sp + 1;
      }
      out.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

TextLayout Font::Layout(std::string_view text, float size, Vec2 origin) const {
  const Impl::Atlas& atlas = impl_->AtlasFor(size);
  // From atlas pixels to the requested size: size 320 uses the 160-pixel atlas with k = 2, and
  // 16.4 uses the 16-pixel one with k = 1.025.
  const float k = size / static_cast<float>(atlas.pixelSize);
  const float atlasScale = impl_->Scale(static_cast<float>(atlas.pixelSize));
  const float ascent = static_cast<float>(impl_->ascent) * atlasScale;
  const float lineHeight = static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * atlasScale;
  TextLayout out;
  out.atlas = atlas.texture;
  const int dim = atlas.texture->Width();
  // The pen's y is the baseline, so it starts one ascent down to put the top of the first line at
  // the origin.
  float x = 0, y = ascent, widest = 0;
  int lines = 1;
  const std::u32string cps = DecodeUtf8(text);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t cp = cps[i];
    if (cp == U'\n') {
      widest = std::max(widest, x);
      x = 0;
      y += lineHeight;
      ++lines;
      continue;
    }
    stbtt_aligned_quad q;
    // Also moves x on by the glyph's advance. The final 0 keeps fractional positions instead of
    // snapping to whole pixels.
    stbtt_GetPackedQuad(atlas.chars.data(), dim, dim, Impl::Glyph(cp), &x, &y, &q, 0);
    // Blanks such as the space move the pen but give no quad.
    if (q.x1 > q.x0 && q.y1 > q.y0)
      out.quads.push_back({{origin.x + q.x0 * k, origin.y + q.y0 * k, (q.x1 - q.x0) * k, (q.y1 - q.y0) * k},
                           {q.s0, q.t0, q.s1 - q.s0, q.t1 - q.t0}});
    if (i + 1 < cps.size() && cps[i + 1] != U'\n')
      x += static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(cp),
                                                            static_cast<int>(cps[i + 1]))) * atlasScale;
  }
  out.size = {std::max(widest, x) * k, lineHeight * k * static_cast<float>(lines)};
  return out;
}

std::shared_ptr<const Texture> Font::Atlas(float size) const { return impl_->AtlasFor(size).texture; }

}  // namespace sq
