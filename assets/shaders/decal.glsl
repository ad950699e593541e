// Squeeze mark: the mark picture laid onto the toy's own mesh around the point where the finger
// came down. The mesh is drawn with the toy's matrix, so every position here is toy-local and the
// mark turns and dents with the toy.
//   _MainTex        the mark picture (its alpha is the mark)
//   _DecalSize      width of the mark on the surface, toy-local units
//   _MousePosition  centre of the mark, toy-local (w unused)
//   _NormalMatrix   rows: tangent, bitangent and the surface normal at the centre, toy-local
//   _DecalPower     opacity, 0 to 1
//   _Color          colour of the mark; its alpha scales the opacity
//   _DecalDepth     how far along the normal (in mark sizes) the mark reaches before it fades
//   _DecalMargin    longest triangle edge of the mesh, toy-local units: triangles wholly farther
//                   than that from the mark are left out before they are rasterised (the mesh
//                   is the whole toy; the mark covers a small part of it)
#pragma squish blend alpha
#pragma squish zwrite off
#pragma squish ztest on
#pragma squish cull back
#pragma squish queue 2450
#pragma squish property _MainTex texture white
#pragma squish property _DecalSize float 0.2
#pragma squish property _MousePosition vector 0 0 0 0
#pragma squish property _DecalPower float 0
#pragma squish property _Color color 0.3 0.02 0.1 0.7
#pragma squish property _DecalDepth float 4
#pragma squish property _DecalMargin float 0.1

uniform mat4 sq_Model;
uniform mat4 sq_View;
uniform mat4 sq_Projection;

uniform sampler2D _MainTex;
uniform float _DecalSize;
uniform vec4 _MousePosition;
uniform mat4 _NormalMatrix;
uniform float _DecalPower;
uniform vec4 _Color;
uniform float _DecalDepth;
uniform float _DecalMargin;

#ifdef VERTEX
layout(location = 0) in vec3 sq_Position;
layout(location = 1) in vec3 sq_Normal;
out vec3 v_Mark;    // the vertex in the mark's frame: planar x, y and height along the normal
out float v_Facing; // the vertex normal against the mark's normal
void main() {
  // The rows of _NormalMatrix are the mark's axes: M * v gives v's coordinates along them.
  v_Mark = (_NormalMatrix * vec4(sq_Position - _MousePosition.xyz, 0.0)).xyz;
  v_Facing = (_NormalMatrix * vec4(normalize(sq_Normal), 0.0)).z;
  gl_Position = sq_Projection * sq_View * (sq_Model * vec4(sq_Position, 1.0));
  // Drawn over the toy's own surface: pulled a hair towards the camera so it wins the depth test.
  gl_Position.z -= 0.0002 * gl_Position.w;
  // A vertex farther from the mark than its half diagonal plus the longest edge belongs only to
  // triangles whose every point lies outside the mark (their v_Mark values are interpolated
  // within the triangle's own): it is moved behind the near plane, so a triangle with all three
  // such vertices is clipped away whole, and the rest of a partly moved one is discarded below.
  float reach = 0.7072 * max(_DecalSize, 1e-5) + _DecalMargin;
  if (dot(v_Mark.xy, v_Mark.xy) > reach * reach) gl_Position = vec4(0.0, 0.0, -2.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_Mark;
in float v_Facing;
layout(location = 0) out vec4 sq_FragColor;
void main() {
  float size = max(_DecalSize, 1e-5);
  vec2 uv = v_Mark.xy / size + 0.5;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
  float depthFade = 1.0 - smoothstep(0.5, 1.0, abs(v_Mark.z) / (size * _DecalDepth));
  float facingFade = smoothstep(0.0, 0.35, v_Facing);
  float alpha = texture(_MainTex, uv).a * _Color.a * clamp(_DecalPower, 0.0, 1.0) * depthFade * facingFade;
  if (alpha <= 0.002) discard;
  sq_FragColor = vec4(_Color.rgb, alpha);
}
#endif
