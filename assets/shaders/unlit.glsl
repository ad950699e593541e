// Unlit colour: _Color times _MainTex times the vertex colour, no lighting.
#pragma squish include unlit_body
