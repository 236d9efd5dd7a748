// A linked shader program with the declarations of its shaders, and its binds through the thread's record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/shader_declarations.h"

namespace gl {

class shader;

class program {
public:
    // Makes no GL call: the GL object is made by the first attach.
    program() = default;
    // Attaches, links and binds samplers and blocks; throws shader_exception.
    explicit program(std::vector<std::shared_ptr<shader>> const &shaders);
    ~program();
    program(program const &) = delete;
    program &operator=(program const &) = delete;

    // The first shader attached keeps a name both declare.
    void attach(shader const &stage);
    void link();
    void bind() const;
    static void bind_id(std::uint32_t id);
    static void unbind();

    std::uint32_t id = 0;
    // The linked stages sample the environment cube ("envmap"); one declared but unused does not count.
    bool reads_environment_map = false;
    std::map<std::string, texture_declaration> texture_declarations;
    std::map<std::string, param_declaration> param_declarations;

private:
    void bind_samplers_and_blocks() const;
};

} // namespace gl
