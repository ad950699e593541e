// UI and sprite quads: _MainTex times the vertex colour times _Color, alpha blended over the
// screen without depth.
#pragma squish blend alpha
#pragma squish zwrite off
#pragma squish ztest off
#pragma squish cull off
#pragma squish queue 3000
#pragma squish include unlit_body
