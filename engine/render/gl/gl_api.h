#pragma once
// The OpenGL entry points. On the desktop libepoxy loads them; in the web build WebGL2 is
// OpenGL ES 3.0 linked directly, and the few epoxy queries the device makes are answered here.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

inline bool epoxy_is_desktop_gl() {
  return false;
}

// The ES version as 10 * major + minor, from "OpenGL ES 3.0 (WebGL 2.0 ...)".
inline int epoxy_gl_version() {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

inline bool epoxy_has_gl_extension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext =
        reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

// Desktop-only calls the device makes on desktop contexts alone.
inline void glClearDepth(double depth) {
  glClearDepthf(static_cast<float>(depth));
}
#else
#include <epoxy/gl.h>
#endif
