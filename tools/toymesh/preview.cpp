// A small software rasteriser for looking at the generated toys: orthographic, depth-tested,
// vertex colours lit by one warm key light and a cool fill.

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/toymesh/toymesh.h"

namespace sq::tools {
namespace {

struct View {
  Vec3 right, up, forward;  // forward points from the camera into the scene
};

View LookFrom(Vec3 towardsCamera) {
  const Vec3 f = -towardsCamera.Normalized();
  const Vec3 r = Cross(f, Vec3::Up()).Normalized();
  return {r, Cross(r, f), f};
}

// Back faces are magenta when `markBack`, else shaded as seen from the other side.
void DrawView(const ToyMesh& mesh, const View& view, int x0, int width, int height, int stride,
              std::vector<std::uint8_t>& rgb, bool markBack = true) {
  const float scale = 0.62f * static_cast<float>(std::min(width, height));
  struct P {
    float x, y, z;
  };
  std::vector<P> projected(mesh.vertices.size());
  for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
    const Vec3 p = mesh.vertices[v].position;
    projected[v] = {static_cast<float>(x0) + 0.5f * static_cast<float>(width) + Dot(p, view.right) * scale,
                    0.5f * static_cast<float>(height) - Dot(p, view.up) * scale, Dot(p, view.forward)};
  }
  std::vector<float> depth(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                           std::numeric_limits<float>::infinity());
  const Vec3 key = Vec3{-0.5f, 0.8f, -0.6f}.Normalized();
  const Vec3 fill = Vec3{0.7f, 0.1f, 0.4f}.Normalized();
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    const P a = projected[ia], b = projected[ib], c = projected[ic];
    // Screen y points down, so a triangle facing the camera has a negative signed area here.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0f) continue;
    const bool back = area > 0.0f;
    const int minX = std::max(x0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int maxX = std::min(x0 + width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int minY = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int maxY = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x <= maxX; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
        const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
        const float wc = 1.0f - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const float z = wa * a.z + wb * b.z + wc * c.z;
        float& d = depth[static_cast<std::size_t>(y * width + (x - x0))];
        if (z >= d) continue;
        d = z;
        std::uint8_t* out = &rgb[static_cast<std::size_t>((y * stride + x) * 3)];
        if (back && markBack) {
          out[0] = 255, out[1] = 0, out[2] = 255;
          continue;
        }
        const ToyVertex& va = mesh.vertices[ia];
        const ToyVertex& vb = mesh.vertices[ib];
        const ToyVertex& vc = mesh.vertices[ic];
        Vec3 n = (va.normal * wa + vb.normal * wb + vc.normal * wc).Normalized();
        if (back) n = -n;
        const float lit = 0.30f + 0.75f * std::max(0.0f, Dot(n, key)) + 0.2f * std::max(0.0f, Dot(n, fill));
        const Vec3 h = (key - view.forward).Normalized();
        const float specular = 0.25f * std::pow(std::max(0.0f, Dot(n, h)), 24.0f);
        const float col[3] = {va.color.r * wa + vb.color.r * wb + vc.color.r * wc,
                              va.color.g * wa + vb.color.g * wb + vc.color.g * wc,
                              va.color.b * wa + vb.color.b * wb + vc.color.b * wc};
        for (int k = 0; k < 3; ++k)
          out[k] = static_cast<std::uint8_t>(std::clamp(col[k] * lit + specular, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
  }
}

// Signed distance to a box of half size (hx, hy) with corner radius r, centred on the origin.
float RoundedBoxDistance(float x, float y, float hx, float hy, float r) {
  const float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A padlock over the middle of a size × size RGB picture: a cream body with a dark keyhole under
// a thick shackle, with a soft shadow. Distances are in units of the picture's side, and each
// pixel's coverage comes from its distance, so the edges are smooth.
void DrawLock(std::vector<std::uint8_t>& rgb, int size) {
  const float side = static_cast<float>(size);
  const float pixel = 1.0f / side;
  auto blend = [&](std::uint8_t* out, const float color[3], float coverage) {
    for (int k = 0; k < 3; ++k)
      out[k] = static_cast<std::uint8_t>(std::clamp(
          static_cast<float>(out[k]) + (color[k] * 255.0f - static_cast<float>(out[k])) * coverage, 0.0f, 255.0f) + 0.5f);
  };
  auto cover = [pixel](float distance) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); };
  // The lock's parts, centred a little below the middle of the picture; y points down.
  auto body = [](float x, float y) { return RoundedBoxDistance(x, y - 0.1f, 0.17f, 0.13f, 0.04f); };
  // A ring whose lower half hides behind the body.
  auto shackle = [](float x, float y) {
    return std::abs(std::sqrt(x * x + (y + 0.03f) * (y + 0.03f)) - 0.1f) - 0.03f;
  };
  auto keyhole = [](float x, float y) {
    const float round = std::sqrt(x * x + (y - 0.07f) * (y - 0.07f)) - 0.032f;
    const float slot = RoundedBoxDistance(x, y - 0.12f, 0.013f, 0.045f, 0.01f);
    return std::min(round, slot);
  };
  const float cream[3] = {0.98f, 0.93f, 0.82f}, metal[3] = {0.86f, 0.82f, 0.76f},
              ink[3] = {0.2f, 0.16f, 0.24f}, shadow[3] = {0.05f, 0.03f, 0.08f};
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      const float x = (static_cast<float>(px) + 0.5f) / side - 0.5f;
      const float y = (static_cast<float>(py) + 0.5f) / side - 0.5f;
      std::uint8_t* out = &rgb[static_cast<std::size_t>((py * size + px) * 3)];
      auto lock = [&](float lx, float ly) {
        return std::min(body(lx, ly), shackle(lx, ly));
      };
      blend(out, shadow, 0.35f * std::clamp(0.5f - (lock(x - 0.012f, y - 0.018f) - 0.01f) / (6.0f * pixel), 0.0f, 1.0f));
      blend(out, metal, cover(shackle(x, y)));
      blend(out, cream, cover(body(x, y)));
      blend(out, ink, cover(keyhole(x, y)));
    }
}

}  // namespace

std::vector<std::uint8_t> RenderPreview(const ToyMesh& mesh, int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto g = static_cast<std::uint8_t>(70 + 60 * y / std::max(1, height));
      std::uint8_t* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
      p[0] = g, p[1] = g, p[2] = static_cast<std::uint8_t>(g + 12);
    }
  const int half = width / 2;
  DrawView(mesh, LookFrom({0.0f, 0.35f, -1.0f}), 0, half, height, width, rgb);
  DrawView(mesh, LookFrom({0.8f, 1.1f, 0.9f}), half, width - half, height, width, rgb);
  return rgb;
}

std::vector<std::uint8_t> RenderIcon(const ToyMesh& mesh, int size) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 0xef, rgb[i + 1] = 0xd9, rgb[i + 2] = 0xe6;
  DrawView(mesh, LookFrom({0.0f, 0.35f, -1.0f}), 0, size, size, size, rgb, false);
  return rgb;
}

std::vector<std::uint8_t> RenderLockedIcon(const ToyMesh& mesh, int size) {
  ToyMesh silhouette = mesh;
  for (ToyVertex& v : silhouette.vertices) v.color = {0.18f, 0.14f, 0.22f, 1};
  std::vector<std::uint8_t> rgb = RenderIcon(silhouette, size);
  DrawLock(rgb, size);
  return rgb;
}

}  // namespace sq::tools
