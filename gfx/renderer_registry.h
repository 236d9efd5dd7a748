// The name -> factory table from which start-up picks its renderer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class gfx_renderer;

class renderer_registry {
public:
    using factory = std::function<std::unique_ptr<gfx_renderer>()>;

    // FNV-1a over the name's bytes, so every build orders alike.
    struct name_hash {
        std::size_t operator()(std::string const &name) const noexcept;
    };
    using table = std::unordered_map<std::string, factory, name_hash>;

    // Built on first use, so registrations from static initialisers work in any order.
    static table &instance();
    // Stores or replaces the factory under the name; always true.
    static bool add(std::string const &name, factory make);
    // Empty, with "renderer \"name\" not found!" in both logs, when the name is not registered.
    static std::unique_ptr<gfx_renderer> make_renderer(std::string const &name);
};
