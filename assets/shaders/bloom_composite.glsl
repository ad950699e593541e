// Bloom, step 4: the image plus the glow tinted by _BloomColor and scaled by _BloomAmount.
//   _MainTex      the camera's image
//   _BloomTex     the summed glow (half size)
//   _TexelSize    texel size of _BloomTex
//   _LevelWeight  1 / the number of summed levels
#pragma squish property _BloomColor color 1 1 1 1
#pragma squish property _BloomAmount float 1
#pragma squish property _LevelWeight float 1

uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform vec4 _TexelSize;
uniform vec4 _BloomColor;
uniform float _BloomAmount;
uniform float _LevelWeight;

#pragma squish include screen_pass

#ifdef FRAGMENT
void main() {
  vec2 d = _TexelSize.xy * 0.5;
  vec3 glow = (texture(_BloomTex, v_UV + vec2(-d.x, -d.y)).rgb + texture(_BloomTex, v_UV + vec2(d.x, -d.y)).rgb +
               texture(_BloomTex, v_UV + vec2(-d.x, d.y)).rgb + texture(_BloomTex, v_UV + vec2(d.x, d.y)).rgb) * 0.25;
  vec3 base = texture(_MainTex, v_UV).rgb;
  sq_FragColor = vec4(base + glow * _BloomColor.rgb * _BloomAmount * _LevelWeight, 1.0);
}
#endif
