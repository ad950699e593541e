// Bloom, step 2: a blurred half-size copy of the level above (_MainTex, texel size _TexelSize).

uniform sampler2D _MainTex;
uniform vec4 _TexelSize;

#pragma squish include screen_pass

#ifdef FRAGMENT
void main() {
  vec2 d = _TexelSize.xy;
  vec3 c = texture(_MainTex, v_UV).rgb * 4.0;
  c += texture(_MainTex, v_UV + vec2(-d.x, -d.y)).rgb;
  c += texture(_MainTex, v_UV + vec2(d.x, -d.y)).rgb;
  c += texture(_MainTex, v_UV + vec2(-d.x, d.y)).rgb;
  c += texture(_MainTex, v_UV + vec2(d.x, d.y)).rgb;
  sq_FragColor = vec4(c / 8.0, 1.0);
}
#endif
