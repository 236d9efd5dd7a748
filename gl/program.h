// A linked shader program with the declarations of its shaders, and its binds through the thread's record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gl {

class shader;

// What the renderer puts into a parameter that the material leaves unset.
enum class param_default : std::uint32_t {
    required = 0,
    nan = 1,
    zero = 2,
    one = 3,
    ambient = 4,
    diffuse = 5,
    specular = 6,
    glossiness = 7,
};

struct texture_declaration {
    std::uint32_t unit = 0;       // 0..7; unit 0 is the material's texture slot 1
    std::uint32_t components = 0; // GL format such as GL_SRGB_ALPHA
};

struct param_declaration {
    std::uint32_t slot = 0;   // 0..2; slot 0 is the material's parameter 1
    std::uint32_t offset = 0; // first component 0..3
    std::uint32_t size = 0;   // number of components
    param_default default_kind = param_default::required;
};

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
    std::map<std::string, texture_declaration> texture_declarations;
    std::map<std::string, param_declaration> param_declarations;

private:
    void bind_samplers_and_blocks() const;
};

} // namespace gl
