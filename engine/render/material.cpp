/*
 * Holds a shader together with a map of typed values keyed by property name. The map is seeded
 * from the shader's defaults, and the typed setters all go through Set(), which stores the value
 * and then calls Touch(). Getters look up the name and check the stored type, giving the fallback
 * when either does not match.
 */
#include "engine/render/material.h"

#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace sq {

Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : shader_(std::move(shader)), name_(std::move(name)) {
  if (shader_) {
    properties_ = shader_->Defaults();
    if (name_.empty()) name_ = shader_->Name();
  }
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName, std::string name) {
  return std::make_shared<Material>(Shader::Find(shaderName), std::move(name));
}

// The property map is copied, so later sets on either material don't reach the other. Shader and
// textures are held by pointer and stay shared.
std::shared_ptr<Material> Material::Instantiate() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name_ = name_ + " (Instance)";
  return copy;
}

void Material::SetShader(std::shared_ptr<const Shader> shader) {
  shader_ = std::move(shader);
  // try_emplace leaves names already present alone, including values that only came from the old
  // shader's defaults. A null shader keeps all values.
  if (shader_)
    for (const auto& [k, v] : shader_->Defaults()) properties_.try_emplace(k, v);
  Touch();
}

// Adds the name if it is new, otherwise replaces the value. The replacement may have another type:
// SetFloat() on a name holding a colour turns it into a float, and GetColor() then returns its
// fallback.
template <typename T>
void Material::Set(std::string_view name, T value) {
  auto it = properties_.find(name);
  if (it == properties_.end()) properties_.emplace(std::string(name), std::move(value));
  else it->second = std::move(value);
  Touch();
}

void Material::SetFloat(std::string_view name, float value) { Set(name, value); }
void Material::SetVector(std::string_view name, Vec4 value) { Set(name, value); }
void Material::SetColor(std::string_view name, Color4 value) { Set(name, value); }
void Material::SetMatrix(std::string_view name, const Mat4& value) { Set(name, value); }
void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
  Set(name, std::move(texture));
}

float Material::GetFloat(std::string_view name, float fallback) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return fallback;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

Vec4 Material::GetVector(std::string_view name, Vec4 fallback) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return fallback;
  if (const Vec4* v = std::get_if<Vec4>(&it->second)) return *v;
  if (const Color4* c = std::get_if<Color4>(&it->second)) return {c->r, c->g, c->b, c->a};
  return fallback;
}

Color4 Material::GetColor(std::string_view name, Color4 fallback) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return fallback;
  if (const Color4* c = std::get_if<Color4>(&it->second)) return *c;
  if (const Vec4* v = std::get_if<Vec4>(&it->second)) return {v->x, v->y, v->z, v->w};
  return fallback;
}

Mat4 Material::GetMatrix(std::string_view name, const Mat4& fallback) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return fallback;
  if (const Mat4* m = std::get_if<Mat4>(&it->second)) return *m;
  return fallback;
}

// A missing name, a value of another type and a stored null texture all read as nullptr;
// HasProperty() tells the first from the others.
std::shared_ptr<const Texture> Material::GetTexture(std::string_view name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return nullptr;
  if (const auto* t = std::get_if<std::shared_ptr<const Texture>>(&it->second)) return *t;
  return nullptr;
}

bool Material::HasProperty(std::string_view name) const { return properties_.contains(name); }

int Material::RenderQueue() const {
  // Any negative value defers to the shader, and without a shader the queue is 2000.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->State().queue : 2000;
}

}  // namespace sq
