// Copies _MainTex over the whole target.
#pragma squish property _MainTex texture white

uniform sampler2D _MainTex;

#pragma squish include screen_pass

#ifdef FRAGMENT
void main() {
  sq_FragColor = vec4(texture(_MainTex, v_UV).rgb, 1.0);
}
#endif
