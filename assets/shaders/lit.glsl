// Default lit surface: diffuse and a soft highlight from every light of the pass (see
// include/lighting), the ambient colour, and the emission switch of include/lit_surface.
//   _Glossiness     highlight strength, 0 to 1
#pragma squish property _Glossiness float 0.3

uniform float _Glossiness;

#pragma squish include lit_surface

#ifdef FRAGMENT
void main() {
  vec4 albedo = Albedo();
  vec3 n = SurfaceNormal();
  vec3 toEye = ToEye();
  vec3 lit = albedo.rgb * sq_Ambient.rgb;
  for (int i = 0; i < LightCount(); ++i) {
    vec3 toLight, light;
    LightAt(i, v_WorldPos, toLight, light);
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float specular = pow(max(dot(n, halfway), 0.0), 32.0) * _Glossiness * step(0.0001, diffuse);
    lit += light * (albedo.rgb * diffuse + specular);
  }
  sq_FragColor = vec4(lit + Emission(), albedo.a);
}
#endif
