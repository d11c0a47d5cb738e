// A linked OpenGL shader program with its uniforms looked up by name once.
#pragma once

#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

namespace ds::gl {

// Whether a GL context is current on this thread. Objects of a context that is gone went with it,
// so destructors free GL objects only when this holds (the window may close before the renderer).
bool contextCurrent();

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; on failure answers false with the compiler's log in `error`.
  bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
  void use() const { glUseProgram(id_); }
  // The uniform's location, -1 when the program has none by that name (setting it does nothing).
  GLint at(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace ds::gl
