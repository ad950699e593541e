// The lights of the pass, summed by the lit surfaces: light 0 is the directional key light
// (black when the scene has none), then up to 8 point lights whose light fades smoothly to
// nothing at their range.

uniform vec3 sq_LightDirection;  // towards the key light
uniform vec4 sq_LightColor;
uniform int sq_PointLightCount;
uniform vec4 sq_PointLightPosition[8];  // xyz world position, w range
uniform vec4 sq_PointLightColor[8];
uniform vec4 sq_Ambient;

#ifdef FRAGMENT
int LightCount() { return 1 + min(sq_PointLightCount, 8); }

// The unit direction from the world point `p` towards light `i`, and the light's colour there.
void LightAt(int i, vec3 p, out vec3 toLight, out vec3 color) {
  if (i == 0) {
    toLight = normalize(sq_LightDirection);
    color = sq_LightColor.rgb;
    return;
  }
  vec4 light = sq_PointLightPosition[i - 1];
  vec3 d = light.xyz - p;
  float dist = length(d);
  toLight = dist > 1e-5 ? d / dist : vec3(0.0, 1.0, 0.0);
  float x = dist / max(light.w, 1e-4);
  float fade = clamp(1.0 - x * x, 0.0, 1.0);
  color = sq_PointLightColor[i - 1].rgb * fade * fade;
}
#endif
