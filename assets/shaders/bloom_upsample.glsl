// Bloom, step 3: a smaller level (_MainTex, texel size _TexelSize) spread with a tent filter and
// added onto the next larger one.
#pragma squish blend additive
#pragma squish property _Spread float 1

uniform sampler2D _MainTex;
uniform vec4 _TexelSize;
uniform float _Spread;

#pragma squish include screen_pass

#ifdef FRAGMENT
void main() {
  vec2 d = _TexelSize.xy * _Spread;
  vec3 c = texture(_MainTex, v_UV).rgb * 4.0;
  c += (texture(_MainTex, v_UV + vec2(-d.x, 0.0)).rgb + texture(_MainTex, v_UV + vec2(d.x, 0.0)).rgb +
        texture(_MainTex, v_UV + vec2(0.0, -d.y)).rgb + texture(_MainTex, v_UV + vec2(0.0, d.y)).rgb) * 2.0;
  c += texture(_MainTex, v_UV + vec2(-d.x, -d.y)).rgb + texture(_MainTex, v_UV + vec2(d.x, -d.y)).rgb +
       texture(_MainTex, v_UV + vec2(-d.x, d.y)).rgb + texture(_MainTex, v_UV + vec2(d.x, d.y)).rgb;
  sq_FragColor = vec4(c / 16.0, 1.0);
}
#endif
