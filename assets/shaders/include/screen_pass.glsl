// A pass over the whole target: the screen quad's corners go through as they are, with no depth
// and no culling; the fragment stage gets v_UV and writes sq_FragColor.
#pragma squish zwrite off
#pragma squish ztest off
#pragma squish cull off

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
#endif
