// Bloom, step 1: a half-size copy of the image keeping only what is brighter than _Threshold.
//   _MainTex    the camera's image
//   _TexelSize  (1 / width, 1 / height, width, height) of _MainTex
//   _Threshold  brightness (max of r, g, b) where the glow starts
#pragma squish zwrite off
#pragma squish ztest off
#pragma squish cull off
#pragma squish property _Threshold float 0.5

uniform sampler2D _MainTex;
uniform vec4 _TexelSize;
uniform float _Threshold;

#ifdef VERTEX
layout(location = 0) in vec3 sq_Position;
layout(location = 2) in vec2 sq_UV;
out vec2 v_UV;
void main() {
  v_UV = sq_UV;
  gl_Position = vec4(sq_Position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
layout(location = 0) out vec4 sq_FragColor;
void main() {
  vec2 d = _TexelSize.xy * 0.5;
  vec3 c = (texture(_MainTex, v_UV + vec2(-d.x, -d.y)).rgb + texture(_MainTex, v_UV + vec2(d.x, -d.y)).rgb +
            texture(_MainTex, v_UV + vec2(-d.x, d.y)).rgb + texture(_MainTex, v_UV + vec2(d.x, d.y)).rgb) * 0.25;
  float brightness = max(c.r, max(c.g, c.b));
  float keep = max(brightness - _Threshold, 0.0) / max(brightness, 0.0001);
  sq_FragColor = vec4(c * keep, 1.0);
}
#endif
