#pragma once
// The null backend: draws nothing, records every pass and draw for tests.

#include <string>
#include <vector>

#include "engine/render/render_device.h"

namespace sq {

struct RecordedDraw {
  std::string target;      // "screen" or the render texture's name
  const Mesh* mesh = nullptr;
  std::string meshName;
  std::size_t vertexCount = 0;
  int submesh = 0;
  Mat4 model;
  PassParams pass;
  Material material{nullptr};  // a copy of the material's values at the moment of the draw
  std::string shaderName;
  int layer = 0;
  int frame = 0;
};

struct RecordedClear {
  std::string target;
  bool color = false;
  Color4 clearColor;
  bool depth = false;
  int frame = 0;
};

class NullDevice final : public RenderDevice {
 public:
  std::string_view Name() const override { return "null"; }
  bool HasPixels() const override { return false; }
  void BeginPass(RenderTexture* target, int width, int height, const PassParams& params) override;
  void Clear(bool color, Color4 clearColor, bool depth) override;
  void Draw(const DrawCommand& command) override;
  bool ReadPixels(RenderTexture*, Image&) override { return false; }
  void EndFrame() override { ++frame_; }
  void Present() override { ++presented_; }

  const std::vector<RecordedDraw>& Draws() const { return draws_; }
  const std::vector<RecordedClear>& Clears() const { return clears_; }
  // Draws of one frame (0 = the first EndFrame's frame).
  std::vector<RecordedDraw> DrawsOfFrame(int frame) const;
  int Frame() const { return frame_; }
  int Presented() const { return presented_; }
  void Forget() { draws_.clear(); clears_.clear(); }

 private:
  std::string target_ = "screen";
  PassParams pass_;
  std::vector<RecordedDraw> draws_;
  std::vector<RecordedClear> clears_;
  int frame_ = 0;
  int presented_ = 0;
};

}  // namespace sq
