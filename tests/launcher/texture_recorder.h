// A renderer double for the launcher panels: it records texture requests and hands out textures whose
// data never arrives, so nothing is drawn and no GL call is made.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gfx/null_renderer.h"
#include "resources/texture.h"

namespace test_support {

class texture_recorder : public null_renderer {
public:
    texture_ref Lookup_Texture(std::string const &name, bool load_now, int format_hint) override {
        requests.push_back({name, load_now, format_hint});
        textures.emplace_back(std::make_unique<opengl_texture>());
        textures.back()->name = name;
        return static_cast<texture_ref>(textures.size());
    }
    opengl_texture &Texture_Data(texture_ref texture) override { return *textures.at(texture - 1); }
    opengl_texture const &Texture_Data(texture_ref texture) const override { return *textures.at(texture - 1); }

    struct request {
        std::string name;
        bool load_now;
        int format_hint;
    };
    std::vector<request> requests;
    std::deque<std::unique_ptr<opengl_texture>> textures;
};

// Installs the recorder as the program's renderer for the object's lifetime.
class recorded_renderer {
public:
    recorded_renderer() {
        auto made = std::make_unique<texture_recorder>();
        recorder = made.get();
        global_renderer() = std::move(made);
    }
    ~recorded_renderer() { global_renderer().reset(); }
    recorded_renderer(recorded_renderer const &) = delete;
    recorded_renderer &operator=(recorded_renderer const &) = delete;

    texture_recorder *recorder;
};

} // namespace test_support
