// One compiled GLSL stage loaded from "shaders/", with the declarations its text carried.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "gl/program.h"

namespace gl {

class shader {
public:
    // Loads "shaders/" + name; throws shader_exception.
    explicit shader(std::string const &name);
    ~shader();
    shader(shader const &) = delete;
    shader &operator=(shader const &) = delete;

    std::uint32_t id = 0;
    std::map<std::string, texture_declaration> texture_declarations;
    std::map<std::string, param_declaration> param_declarations;
    std::string name;
};

} // namespace gl
