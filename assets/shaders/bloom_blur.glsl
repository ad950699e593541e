// Bloom, step 2: a blurred half-size copy of the level above (_MainTex, texel size _TexelSize).
#pragma squish zwrite off
#pragma squish ztest off
#pragma squish cull off

uniform sampler2D _MainTex;
uniform vec4 _TexelSize;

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
  vec2 d = _TexelSize.xy;
  vec3 c = texture(_MainTex, v_UV).rgb * 4.0;
  c += texture(_MainTex, v_UV + vec2(-d.x, -d.y)).rgb;
  c += texture(_MainTex, v_UV + vec2(d.x, -d.y)).rgb;
  c += texture(_MainTex, v_UV + vec2(-d.x, d.y)).rgb;
  c += texture(_MainTex, v_UV + vec2(d.x, d.y)).rgb;
  sq_FragColor = vec4(c / 8.0, 1.0);
}
#endif
