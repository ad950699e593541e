// Bloom, step 1: a half-size copy of the image keeping only what is brighter than _Threshold.
//   _MainTex    the camera's image
//   _TexelSize  (1 / width, 1 / height, width, height) of _MainTex
//   _Threshold  brightness (max of r, g, b) where the glow starts
#pragma squish property _Threshold float 0.5

uniform sampler2D _MainTex;
uniform vec4 _TexelSize;
uniform float _Threshold;

#pragma squish include screen_pass

#ifdef FRAGMENT
void main() {
  vec2 d = _TexelSize.xy * 0.5;
  vec3 c = (texture(_MainTex, v_UV + vec2(-d.x, -d.y)).rgb + texture(_MainTex, v_UV + vec2(d.x, -d.y)).rgb +
            texture(_MainTex, v_UV + vec2(-d.x, d.y)).rgb + texture(_MainTex, v_UV + vec2(d.x, d.y)).rgb) * 0.25;
  float brightness = max(c.r, max(c.g, c.b));
  float keep = max(brightness - _Threshold, 0.0) / max(brightness, 0.0001);
  sq_FragColor = vec4(c * keep, 1.0);
}
#endif
