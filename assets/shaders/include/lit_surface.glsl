// What the lit surfaces share: albedo and emission properties, the vertex stage (world
// position, normal, uv and colour to the fragment stage) and the lights.
//   _Color          albedo tint (multiplies _MainTex and the vertex colour)
//   _MainTex        albedo picture
//   _UseEmission    0 = off, 1 = on (values between fade the emission)
//   _EmissionColor  emitted colour, added on top of the lighting; above 1 it glows under bloom
#pragma squish property _Color color 1 1 1 1
#pragma squish property _MainTex texture white
#pragma squish property _UseEmission float 0
#pragma squish property _EmissionColor color 1 1 1 1

uniform mat4 sq_Model;
uniform mat4 sq_View;
uniform mat4 sq_Projection;
uniform mat3 sq_ModelNormal;
uniform vec3 sq_CameraPosition;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _UseEmission;
uniform vec4 _EmissionColor;

#pragma squish include lighting

#ifdef VERTEX
layout(location = 0) in vec3 sq_Position;
layout(location = 1) in vec3 sq_Normal;
layout(location = 2) in vec2 sq_UV;
layout(location = 3) in vec4 sq_Color;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  vec4 world = sq_Model * vec4(sq_Position, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = sq_ModelNormal * sq_Normal;
  v_UV = sq_UV;
  v_Color = sq_Color;
  gl_Position = sq_Projection * sq_View * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
layout(location = 0) out vec4 sq_FragColor;

vec4 Albedo() { return _Color * texture(_MainTex, v_UV) * v_Color; }
// The unit normal on the side facing the viewer.
vec3 SurfaceNormal() {
  vec3 n = normalize(v_Normal);
  return gl_FrontFacing ? n : -n;
}
vec3 ToEye() { return normalize(sq_CameraPosition - v_WorldPos); }
vec3 Emission() { return _EmissionColor.rgb * clamp(_UseEmission, 0.0, 1.0); }
#endif
