// Soft toy surface: the mesh's vertex colours lit softly, so that dents and bulges read well.
// Wrapped diffuse (light reaches past the terminator, as through a soft skin), a warm
// subsurface tint where the light fades, a broad sheen and a rim light along the silhouette.
//   _Color            tint multiplied into the vertex colour and _MainTex
//   _MainTex          albedo picture (white: vertex colours only)
//   _Wrap             0 = plain diffuse, 1 = light wraps all the way round
//   _SubsurfaceColor  colour added in the half-lit band (the skin's inner glow)
//   _RimColor         silhouette light; its alpha is the strength
//   _RimPower         rim width: higher = thinner
//   _Glossiness       sheen strength, 0 to 1
//   _Shininess        sheen tightness (specular exponent)
#pragma squish property _Color color 1 1 1 1
#pragma squish property _MainTex texture white
#pragma squish property _Wrap float 0.45
#pragma squish property _SubsurfaceColor color 0.9 0.3 0.25 1
#pragma squish property _RimColor color 1 0.95 0.9 0.5
#pragma squish property _RimPower float 2.5
#pragma squish property _Glossiness float 0.35
#pragma squish property _Shininess float 24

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
uniform float _Wrap;
uniform vec4 _SubsurfaceColor;
uniform vec4 _RimColor;
uniform float _RimPower;
uniform float _Glossiness;
uniform float _Shininess;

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
  vec3 toEye = normalize(sq_CameraPosition - v_WorldPos);

  float ndl = dot(n, toLight);
  float wrapped = max((ndl + _Wrap) / (1.0 + _Wrap), 0.0);
  // The band just inside the shadow glows with the skin's own colour.
  float band = clamp(1.0 - abs(ndl + 0.1) * 2.2, 0.0, 1.0) * (1.0 - max(ndl, 0.0));
  vec3 subsurface = _SubsurfaceColor.rgb * albedo.rgb * band * 0.6;

  vec3 halfway = normalize(toLight + toEye);
  float sheen = pow(max(dot(n, halfway), 0.0), _Shininess) * _Glossiness * smoothstep(-0.1, 0.3, ndl);

  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  float rim = pow(1.0 - facing, _RimPower) * _RimColor.a;

  vec3 light = sq_LightColor.rgb;
  vec3 lit = albedo.rgb * (sq_Ambient.rgb + light * wrapped) + light * subsurface;
  lit += light * sheen;
  lit += _RimColor.rgb * rim * (0.35 + 0.65 * wrapped);
  sq_FragColor = vec4(lit, albedo.a);
}
#endif
