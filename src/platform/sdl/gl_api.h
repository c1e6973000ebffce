#pragma once
// The GL the renderer speaks: GL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2)
// in the browser. The shaders are written to what both have; only their version line differs.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define TAVELON_GLSL_VERSION "#version 300 es\n"
#else
#include <epoxy/gl.h>
#define TAVELON_GLSL_VERSION "#version 330 core\n"
#endif

namespace platform::gl {

#if defined(__EMSCRIPTEN__)
inline constexpr const char* kNeeded = "OpenGL ES 3.0 (WebGL 2)";
inline constexpr int kNeededVersion = 30;
// The browser backend only ever makes a WebGL 2 context, which is ES 3.0.
inline int ContextVersion() { return 30; }
#else
inline constexpr const char* kNeeded = "OpenGL 3.3";
inline constexpr int kNeededVersion = 33;
inline int ContextVersion() { return epoxy_gl_version(); }
#endif

}  // namespace platform::gl
