#pragma once
// Material: a shader and the values of its named properties.
//
// Properties carry the exact names the shaders use ("_MainTex", "_Color", "_UseEmission",
// "_DecalSize", "_MousePosition", "_NormalMatrix"...). A new material starts with its shader's
// defaults. A property the material does not hold reads as the fallback of the getter, and is
// given to the GPU as zero (black texture: white). Colours and vectors are both four floats on
// the GPU; GetVector reads a colour and GetColor a vector.
//
//   auto mat = std::make_shared<sq::Material>(sq::Shader::Find("Squish/Lit"));
//   mat->SetColor("_Color", {1, 0.5f, 0.2f, 1});
//   auto copy = mat->Instantiate();   // an independent instance with the same values

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/material_property.h"
#include "engine/render/resource.h"
#include "math/math.h"

namespace sq {

class Shader;
class Texture;

class Material final : public RenderResource {
 public:
  // A null shader draws nothing and is logged once by the renderer.
  explicit Material(std::shared_ptr<const Shader> shader, std::string name = "");
  // A material of the built-in shader of that name.
  static std::shared_ptr<Material> Create(std::string_view shaderName, std::string name = "");

  // A copy with the same shader and values, named "<name> (Instance)".
  std::shared_ptr<Material> Instantiate() const;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<const Shader>& GetShader() const { return shader_; }
  // Keeps the values already set; adds the new shader's defaults for names not yet held.
  void SetShader(std::shared_ptr<const Shader> shader);

  void SetFloat(std::string_view name, float value);
  void SetVector(std::string_view name, Vec4 value);
  void SetColor(std::string_view name, Color4 value);
  void SetMatrix(std::string_view name, const Mat4& value);
  void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture);

  float GetFloat(std::string_view name, float fallback = 0) const;
  Vec4 GetVector(std::string_view name, Vec4 fallback = {}) const;
  Color4 GetColor(std::string_view name, Color4 fallback = Color4::White()) const;
  Mat4 GetMatrix(std::string_view name, const Mat4& fallback = Mat4::Identity()) const;
  std::shared_ptr<const Texture> GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const;

  // Shorthands for "_Color" and "_MainTex".
  Color4 GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(Color4 c) { SetColor("_Color", c); }
  std::shared_ptr<const Texture> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<const Texture> t) { SetTexture("_MainTex", std::move(t)); }

  const MaterialProperties& Properties() const { return properties_; }

  // Drawing order; the shader's queue unless set (-1 = from the shader).
  int RenderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; Touch(); }

 private:
  template <typename T>
  void Set(std::string_view name, T value);

  std::shared_ptr<const Shader> shader_;
  std::string name_;
  MaterialProperties properties_;
  int renderQueue_ = -1;
};

}  // namespace sq
