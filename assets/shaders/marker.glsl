// Press-point marker: the mesh is placed at _Position, its +z turned onto _Normal and scaled by
// _DecalSize (world units); drawn with the identity model matrix, over the toy, glowing.
#pragma squish blend additive
#pragma squish zwrite off
#pragma squish ztest off
#pragma squish cull off
#pragma squish queue 3100
#pragma squish property _Color color 0.2 0.9 1 1
#pragma squish property _Position vector 0 0 0 0
#pragma squish property _Normal vector 0 0 -1 0
#pragma squish property _DecalSize float 0.1

uniform mat4 sq_View;
uniform mat4 sq_Projection;
uniform vec4 _Color;
uniform vec4 _Position;
uniform vec4 _Normal;
uniform float _DecalSize;

#ifdef VERTEX
layout(location = 0) in vec3 sq_Position;
out float v_Edge;
void main() {
  vec3 n = length(_Normal.xyz) > 1e-5 ? normalize(_Normal.xyz) : vec3(0.0, 0.0, -1.0);
  vec3 helper = abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 t = normalize(cross(helper, n));
  vec3 b = cross(n, t);
  vec3 p = sq_Position * _DecalSize;
  vec3 world = _Position.xyz + t * p.x + b * p.y + n * p.z;
  // The ring's radius in the mesh runs from 0.35 (inner) to 0.5 (outer).
  v_Edge = length(sq_Position.xy);
  gl_Position = sq_Projection * sq_View * vec4(world, 1.0);
}
#endif

#ifdef FRAGMENT
in float v_Edge;
layout(location = 0) out vec4 sq_FragColor;
void main() {
  float glow = 1.0 - abs(v_Edge - 0.425) / 0.075;
  sq_FragColor = vec4(_Color.rgb * clamp(glow, 0.25, 1.0) * _Color.a, 1.0);
}
#endif
