// Soft toy surface: the mesh's colours (vertex colours times _MainTex) lit softly, so that
// dents and bulges read well.
// Wrapped diffuse (light reaches past the terminator, as through a soft skin), a warm
// subsurface tint where the light fades, a broad sheen from every light of the pass, a rim
// light along the silhouette following the key light, and the emission switch of
// include/lit_surface (_UseEmission, _EmissionColor).
//   _Color            tint multiplied into the vertex colour and _MainTex
//   _MainTex          albedo picture (white: vertex colours only)
//   _Wrap             0 = plain diffuse, 1 = light wraps all the way round
//   _SubsurfaceColor  colour added in the half-lit band (the skin's inner glow)
//   _RimColor         silhouette light; its alpha is the strength
//   _RimPower         rim width: higher = thinner
//   _Glossiness       sheen strength, 0 to 1
//   _Shininess        sheen tightness (specular exponent)
#pragma squish property _Wrap float 0.45
#pragma squish property _SubsurfaceColor color 0.9 0.3 0.25 1
#pragma squish property _RimColor color 1 0.95 0.9 0.5
#pragma squish property _RimPower float 2.5
#pragma squish property _Glossiness float 0.35
#pragma squish property _Shininess float 24

uniform float _Wrap;
uniform vec4 _SubsurfaceColor;
uniform vec4 _RimColor;
uniform float _RimPower;
uniform float _Glossiness;
uniform float _Shininess;

#pragma squish include lit_surface

#ifdef FRAGMENT
void main() {
  vec4 albedo = Albedo();
  vec3 n = SurfaceNormal();
  vec3 toEye = ToEye();

  vec3 lit = albedo.rgb * sq_Ambient.rgb;
  float keyWrapped = 0.0;
  for (int i = 0; i < LightCount(); ++i) {
    vec3 toLight, light;
    LightAt(i, v_WorldPos, toLight, light);
    float ndl = dot(n, toLight);
    float wrapped = max((ndl + _Wrap) / (1.0 + _Wrap), 0.0);
    if (i == 0) keyWrapped = wrapped;
    // The band just inside the shadow glows with the skin's own colour.
    float band = clamp(1.0 - abs(ndl + 0.1) * 2.2, 0.0, 1.0) * (1.0 - max(ndl, 0.0));
    vec3 subsurface = _SubsurfaceColor.rgb * albedo.rgb * band * 0.6;
    vec3 halfway = normalize(toLight + toEye);
    float sheen = pow(max(dot(n, halfway), 0.0), _Shininess) * _Glossiness * smoothstep(-0.1, 0.3, ndl);
    lit += light * (albedo.rgb * wrapped + subsurface + sheen);
  }

  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  float rim = pow(1.0 - facing, _RimPower) * _RimColor.a;
  lit += _RimColor.rgb * rim * (0.35 + 0.65 * keyWrapped);
  sq_FragColor = vec4(lit + Emission(), albedo.a);
}
#endif
