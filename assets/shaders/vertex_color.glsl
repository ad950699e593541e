// Vertex colour times _Color, alpha blended, both faces: lines and effects.
#pragma squish blend alpha
#pragma squish zwrite off
#pragma squish cull off
#pragma squish queue 3000
#pragma squish property _Color color 1 1 1 1

uniform mat4 sq_Model;
uniform mat4 sq_View;
uniform mat4 sq_Projection;
uniform vec4 _Color;

#ifdef VERTEX
layout(location = 0) in vec3 sq_Position;
layout(location = 3) in vec4 sq_Color;
out vec4 v_Color;
void main() {
  v_Color = sq_Color;
  gl_Position = sq_Projection * sq_View * sq_Model * vec4(sq_Position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec4 v_Color;
layout(location = 0) out vec4 sq_FragColor;
void main() {
  sq_FragColor = v_Color * _Color;
}
#endif
