// Copies _MainTex over the whole target.
#pragma squish zwrite off
#pragma squish ztest off
#pragma squish cull off
#pragma squish property _MainTex texture white

uniform sampler2D _MainTex;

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
  sq_FragColor = vec4(texture(_MainTex, v_UV).rgb, 1.0);
}
#endif
