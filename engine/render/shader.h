#pragma once
// Shader: one GLSL source holding both stages, its render state and its property defaults.
//
// Source format (assets/shaders/*.glsl). The body is GLSL 3.30 core that also compiles as GLSL
// ES 3.00: the device prepends the version line (and default precision on ES) and defines
// VERTEX for the vertex stage and FRAGMENT for the fragment stage. Lines starting with
// "#pragma squish" set the render state and the defaults a new material starts with; they are
// removed before compiling:
//   #pragma squish blend opaque|alpha|additive|premultiplied
//   #pragma squish zwrite on|off
//   #pragma squish ztest on|off
//   #pragma squish cull back|front|off
//   #pragma squish queue <int>                  (2000 opaque, 3000 transparent)
//   #pragma squish property <name> float <v>
//   #pragma squish property <name> vector <x> <y> <z> <w>
//   #pragma squish property <name> color <r> <g> <b> <a>
//   #pragma squish property <name> texture white|black
//   #pragma squish include <piece>              (a piece from assets/shaders/include, in place)
//
// Inputs every shader may use (set by the renderer): attributes sq_Position (location 0),
// sq_Normal (1), sq_UV (2), sq_Color (3), sq_Tangent (4); uniforms sq_Model, sq_View,
// sq_Projection, sq_ModelNormal (mat3 for normals), sq_CameraPosition (world), sq_LightDirection
// (world, towards the light), sq_LightColor (colour * intensity; zero without a light),
// sq_Ambient, sq_Time (seconds of game time), sq_ScreenSize (pixels of the target). The
// fragment output is `out vec4 sq_FragColor`.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/resource.h"
#include "engine/render/material_property.h"

namespace sq {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };
enum class CullMode { Back, Front, Off };

struct RenderState {
  BlendMode blend = BlendMode::Opaque;
  bool depthWrite = true;
  bool depthTest = true;
  CullMode cull = CullMode::Back;
  int queue = 2000;  // drawing order: lower first; >= 2500 draws after the opaque geometry
};

class Shader final : public RenderResource {
 public:
  // Parses the pragmas of `source`; malformed pragmas are logged with the shader name and line
  // and skipped. Compile errors are found by the device when it first draws with the shader.
  Shader(std::string name, std::string source);

  // nullptr with a logged error naming the file when it cannot be read.
  static std::shared_ptr<Shader> LoadFile(const std::filesystem::path& path);
  // The engine's built-in shaders, compiled into the program from assets/shaders:
  // "Squish/Lit" (default lit, emission switch), "Squish/Unlit" (colour and texture),
  // "Squish/VertexColor" (lines), "Squish/Sprite" (UI quads, alpha blend),
  // "Squish/BloomPrefilter", "Squish/BloomBlur", "Squish/BloomComposite", "Squish/Blit".
  // nullptr with a logged error for an unknown name.
  static std::shared_ptr<Shader> Find(std::string_view name);

  const std::string& Name() const { return name_; }
  // The source with the pragma lines blanked and the included pieces in place (line numbers stay
  // the same up to the first include).
  const std::string& Body() const { return body_; }
  const RenderState& State() const { return state_; }
  // The body reads sq_Time: its pixels change with the time alone.
  bool ReadsTime() const { return body_.find("sq_Time") != std::string::npos; }
  void SetState(const RenderState& s) { state_ = s; Touch(); }
  // Defaults from the property pragmas, which every new material copies.
  const MaterialProperties& Defaults() const { return defaults_; }

 private:
  // Reads `source` (the shader's own, or a piece it includes) into the body, state and defaults.
  void Parse(std::string_view source, const std::string& where, int depth);
  void Include(std::string_view piece, const std::string& where, int lineNo, int depth);

  std::string name_;
  std::string body_;
  RenderState state_;
  MaterialProperties defaults_;
};

}  // namespace sq
