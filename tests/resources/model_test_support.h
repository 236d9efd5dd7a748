// Model test helpers: a null renderer that records material lookups, and inline text models.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/parser.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "resources/model3d.h"

namespace model_testing {

// The null renderer, remembering each material name looked up and the textures directory then in force.
class recording_renderer : public null_renderer {
public:
    struct lookup {
        std::string name;
        std::string textures_directory;
    };

    material_ref Lookup_Material(std::string const &name, bool load_now) override {
        lookups.push_back({name, global_settings().textures_directory});
        return null_renderer::Lookup_Material(name, load_now);
    }

    std::vector<lookup> lookups;
};

// Installs a recording renderer as the global one for the object's lifetime.
class renderer_scope {
public:
    renderer_scope() : previous_(std::move(global_renderer())) {
        auto renderer = std::make_unique<recording_renderer>();
        renderer_ = renderer.get();
        global_renderer() = std::move(renderer);
    }
    ~renderer_scope() { global_renderer() = std::move(previous_); }
    renderer_scope(renderer_scope const &) = delete;
    renderer_scope &operator=(renderer_scope const &) = delete;

    recording_renderer &renderer() const { return *renderer_; }

private:
    std::unique_ptr<gfx_renderer> previous_;
    recording_renderer *renderer_ = nullptr;
};

// Reads a model from text held in memory, as a file of the given name would be read.
inline std::unique_ptr<TModel3d> read_text_model(std::string const &text, bool dynamic,
                                                 std::string const &path = "inline.t3d") {
    auto model = std::make_unique<TModel3d>();
    cParser parser(text, cParser::source_kind::text);
    model->ReadTextModel(parser, path, dynamic);
    return model;
}

// The same, then prepared for use.
inline std::unique_ptr<TModel3d> prepared_text_model(std::string const &text, bool dynamic = false) {
    auto model = read_text_model(text, dynamic);
    model->PrepareForUse();
    return model;
}

// One block of the text form; the fields a test does not care about take plain defaults.
struct text_block {
    std::string parent = "none";
    std::string kind = "mesh";
    std::string name = "node";
    std::string anim = "false";
    std::string colours = "ambient: 255 255 255 diffuse: 255 255 255 specular: 0 0 0";
    std::string threshold = "-1";
    std::string material = "wire: false wirewidth: 1 opacity: 100 map: none";
    std::string distances = "maxdistance: 1000 mindistance: 0 transform:";
    std::string matrix = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    std::string geometry = "numverts: 3 1 0 0 0 0 0 1 0 0 1 0 0 1 0 0 1";

    std::string text() const {
        return "parent: " + parent + " type: " + kind + " name: " + name + " anim: " + anim + " " + colours +
               " selfillum: " + threshold + " " + material + " " + distances + " " + matrix + " " + geometry +
               "\n";
    }
};

// "numverts: 3" and one triangle with smoothing 1 at the given corners (x y z u v each).
inline std::string triangle_geometry(std::string const &corners, int smoothing = 1) {
    return "numverts: 3 " + std::to_string(smoothing) + " " + corners;
}

} // namespace model_testing
