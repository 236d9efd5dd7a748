// The cab definition tests' set-up: the fixture locomotive with a bound heap cab, definitions written as
// its appearance file, and a renderer whose materials have a texture that needs no GL.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "cab/driver_cab.h"
#include "cab_fixture.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "resources/model_cache.h"
#include "resources/texture.h"
#include "simulation/vehicle_registry.h"
#include "tests/core/test_support.h"
#include "vehicle/dynamic_object.h"

namespace cab_test {

// Every material's texture is one record without pixels, so making its GL object does nothing.
class screen_test_renderer : public null_renderer {
public:
    screen_test_renderer() { texture_.name = "screen-texture"; }
    void Require_Textures() const override {}
    opengl_texture &Texture_Data(texture_ref) override { return texture_; }
    opengl_texture const &Texture_Data(texture_ref) const override { return texture_; }

private:
    opengl_texture texture_;
};

class cab_definition_test : public cab_fixture {
protected:
    cab_definition_test() {
        write_file(std::string(vehicle_directory) + "screen.py", "");
        start(std::make_unique<screen_test_renderer>());
    }

    // The renderer goes in before any model is read: material numbers belong to it.
    void start(std::unique_ptr<gfx_renderer> renderer) {
        cab.reset();
        simulation_vehicles_reset();
        global_renderer() = std::move(renderer);
        loco = vehicle("loco");
        cab = bound_cab(loco);
    }

    // The text as the vehicle type "t"'s cab sections; reads the occupied cab's definition from it.
    bool load(std::string const &sections, int occupied) {
        write_type("t", sections);
        return cab->LoadCabDefinition(occupied, "t.mmd");
    }

    // The line of the written appearance file on which the text first occurs.
    int line_of(std::string const &text) const {
        auto const content = test_support::read_file(scratch.path() / vehicle_directory / "t.mmd");
        auto const end = content.begin() + static_cast<std::ptrdiff_t>(content.find(text));
        return 1 + static_cast<int>(std::count(content.begin(), end, '\n'));
    }

    TDynamicObject *loco = nullptr;
    std::unique_ptr<TDriverCab> cab;

private:
    // The models and vehicles made through the previous renderer go with it.
    static void simulation_vehicles_reset() {
        simulation::vehicles().clear();
        model_cache::instance().clear();
    }
};

} // namespace cab_test
