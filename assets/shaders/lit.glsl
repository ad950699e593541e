// Default lit surface: diffuse and a soft highlight from the scene's first directional light,
// the ambient colour, and an emission switch.
//   _Color          albedo tint (multiplies _MainTex and the vertex colour)
//   _MainTex        albedo picture
//   _UseEmission    0 = off, 1 = on (values between fade the emission)
//   _EmissionColor  emitted colour, added on top of the lighting; above 1 it glows under bloom
//   _Glossiness     highlight strength, 0 to 1
#pragma squish property _Color color 1 1 1 1
#pragma squish property _MainTex texture white
#pragma squish property _UseEmission float 0
#pragma squish property _EmissionColor color 1 1 1 1
#pragma squish property _Glossiness float 0.3

uniform mat4 sq_Model;
uniform mat4 sq_View;
uniform mat4 sq_Projection;
uniform mat3 sq_ModelNormal;
uniform vec3 sq_CameraPosition;
uniform vec3 sq_LightDirection;
uniform vec4 sq_LightColor;
uniform vec4 sq_Ambient;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _UseEmission;
uniform vec4 _EmissionColor;
uniform float _Glossiness;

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
void main() {
  vec4 albedo = _Color * texture(_MainTex, v_UV) * v_Color;
  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  vec3 toLight = normalize(sq_LightDirection);
  float diffuse = max(dot(n, toLight), 0.0);
  vec3 toEye = normalize(sq_CameraPosition - v_WorldPos);
  vec3 halfway = normalize(toLight + toEye);
  float specular = pow(max(dot(n, halfway), 0.0), 32.0) * _Glossiness * step(0.0001, diffuse);
  vec3 lit = albedo.rgb * (sq_Ambient.rgb + sq_LightColor.rgb * diffuse) + sq_LightColor.rgb * specular;
  lit += _EmissionColor.rgb * clamp(_UseEmission, 0.0, 1.0);
  sq_FragColor = vec4(lit, albedo.a);
}
#endif
