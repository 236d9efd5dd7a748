// Shader loading and compiling.
#include "gl/shader.h"

#include <string>

#include <glad/gl.h>

#include "core/logs.h"
#include "core/settings.h"
#include "gl/capabilities.h"
#include "gl/shader_source.h"
#include "resources/shader_exception.h"

namespace gl {

namespace {

// Loads one shader file, processes its text under the current settings and compiles it. The
// constructor takes over the declarations found in the text, so that a program can merge them when
// the stage is attached. A compile failure is both reported and thrown.
shader_source_options current_options() {
    auto const &settings = global_settings();
    return {settings.gfx_usegles, capabilities().gles31, settings.gfx_shadergamma};
}

std::string compile_log(GLuint id) {
    GLint length = 0;
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(id, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    return log;
}

} // namespace

shader::shader(std::string const &shader_name) : name(shader_name) {
    auto processed = process_shader_source(name, current_options(), read_shader_file);
    // Problems in declarations are reported without stopping the load; the compiler still gets the
    // text.
    for (auto const &problem : processed.problems) {
        report_error(problem, log_types::shader);
    }
    texture_declarations = std::move(processed.texture_declarations);
    param_declarations = std::move(processed.param_declarations);
    // The stage is known here, because processing has already thrown for an unknown suffix.
    id = glCreateShader(shader_stage(name));
    char const *text = processed.text.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    GLint status = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return;
    }
    auto const log = compile_log(id);
    // The destructor does not run when a constructor throws, so the GL object is deleted here.
    glDeleteShader(id);
    id = 0;
    report_error("bad shader: " + name + ": " + log, log_types::shader);
    throw shader_exception("failed to compile " + name + ": " + log);
}

shader::~shader() {
    if (id != 0) {
        glDeleteShader(id);
    }
}

} // namespace gl
