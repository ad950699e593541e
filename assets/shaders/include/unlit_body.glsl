// An unlit textured body: _Color times _MainTex times the vertex colour.
#pragma squish property _Color color 1 1 1 1
#pragma squish property _MainTex texture white

uniform mat4 sq_Model;
uniform mat4 sq_View;
uniform mat4 sq_Projection;
uniform vec4 _Color;
uniform sampler2D _MainTex;

#ifdef VERTEX
layout(location = 0) in vec3 sq_Position;
layout(location = 2) in vec2 sq_UV;
layout(location = 3) in vec4 sq_Color;
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = sq_UV;
  v_Color = sq_Color;
  gl_Position = sq_Projection * sq_View * sq_Model * vec4(sq_Position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
layout(location = 0) out vec4 sq_FragColor;
void main() {
  sq_FragColor = _Color * texture(_MainTex, v_UV) * v_Color;
}
#endif
