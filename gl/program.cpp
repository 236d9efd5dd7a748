// Program linking and the fixed sampler units and block bindings.
#include "gl/program.h"

#include <algorithm>

#include <glad/gl.h>

#include "gl/bind_record.h"
#include "gl/shader.h"
#include "resources/shader_exception.h"

namespace gl {

namespace {

// Links shader stages into a GL program and gives its samplers and uniform blocks their units and
// binding points. Attaching makes the GL object when needed and merges the stage's declarations,
// which linking then uses to set the units, so all stages must be attached before link. Binds
// compare against the bindings() record to skip redundant glUseProgram calls.
struct fixed_binding {
    char const *name;
    GLint unit;
};

constexpr fixed_binding fixed_samplers[] = {{"shadowmap", 8}, {"envmap", 9}, {"headlightmap", 10}};
constexpr fixed_binding fixed_blocks[] = {{"scene_ubo", 0}, {"model_ubo", 1}, {"light_ubo", 2}};

std::string link_log(GLuint id) {
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    // At least one byte is kept, so a reported length of 0 still gives glGetProgramInfoLog a valid
    // buffer.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    return log;
}

} // namespace

program::program(std::vector<std::shared_ptr<shader>> const &shaders) {
    for (auto const &stage : shaders) {
        attach(*stage);
    }
    link();
}

program::~program() {
    auto &record = bindings();
    // A stale pointer here could match a new program at the same address, whose bind would then be
    // skipped.
    if (record.current_program == this) {
        record.current_program = nullptr;
    }
    if (id != 0) {
        glDeleteProgram(id);
    }
}

void program::attach(shader const &stage) {
    if (id == 0) {
        id = glCreateProgram();
    }
    glAttachShader(id, stage.id);
    texture_declarations.insert(stage.texture_declarations.begin(), stage.texture_declarations.end());
    param_declarations.insert(stage.param_declarations.begin(), stage.param_declarations.end());
}

void program::link() {
    if (id == 0) {
        id = glCreateProgram();
    }
    glLinkProgram(id);
    GLint status = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        throw shader_exception("failed to link program: " + link_log(id));
    }
    reads_environment_map = glGetUniformLocation(id, "envmap") >= 0;
    bind_samplers_and_blocks();
}

void program::bind_samplers_and_blocks() const {
    bind();
    // no layout(binding) in 330 core or 300 es: units are set with the program bound
    for (auto const &[name, declaration] : texture_declarations) {
        // A declared sampler the linker dropped has location -1, which glUniform1i silently
        // ignores.
        glUniform1i(glGetUniformLocation(id, name.c_str()), static_cast<GLint>(declaration.unit));
    }
    for (auto const &sampler : fixed_samplers) {
        glUniform1i(glGetUniformLocation(id, sampler.name), sampler.unit);
    }
    for (auto const &block : fixed_blocks) {
        auto const index = glGetUniformBlockIndex(id, block.name);
        // A program that does not use a block has no index for it, and binding GL_INVALID_INDEX
        // would raise a GL error.
        if (index != GL_INVALID_INDEX) {
            glUniformBlockBinding(id, index, static_cast<GLuint>(block.unit));
        }
    }
}

void program::bind() const {
    auto &record = bindings();
    if (record.current_program == this) {
        return;
    }
    record.current_program = this;
    bind_id(id);
}

// Leaves the record alone; bind and unbind update it themselves.
void program::bind_id(std::uint32_t id) { glUseProgram(id); }

void program::unbind() {
    bindings().current_program = nullptr;
    bind_id(0);
}

} // namespace gl
