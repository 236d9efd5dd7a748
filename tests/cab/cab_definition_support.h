// The cab definition tests' set-up: a scratch vehicle directory with the fixture cab model, a vehicle,
// a heap cab bound to it, and a renderer whose materials have a texture that needs no GL.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../core/test_support.h"
#include "../support/logged_test.h"
#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "resources/texture.h"
#include "vehicle/dynamic_object.h"

namespace test_support {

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

class cab_definition_test : public logged_test {
protected:
    void SetUp() override {
        logged_test::SetUp();
        std::filesystem::copy(std::filesystem::path(ZQ_TEST_DIR) / "fixtures/definition", scratch.path() / "dynamic/cabfix",
                              std::filesystem::copy_options::recursive);
        directory = std::make_unique<working_directory>(scratch.path());
        previous_renderer = std::move(global_renderer());
        global_renderer() = std::make_unique<screen_test_renderer>();
        make_vehicle();
    }
    void TearDown() override {
        cab.reset();
        vehicle.reset();
        model_cache::instance().clear();
        global_renderer() = std::move(previous_renderer);
        directory.reset();
    }

    // The vehicle of type "t" whose body model is the fixture cab, and a fresh cab in it.
    void make_vehicle() {
        cab.reset();
        vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = "cabfix";
        vehicle->BaseDir = "dynamic/cabfix/";
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "t", "cabfix", 1);
        vehicle->Model = model_cache::find_or_load("dynamic/cabfix/cab", true);
        fresh_cab();
    }

    void fresh_cab() {
        cab = std::make_unique<TDriverCab>();
        cab->occupied_vehicle = vehicle.get();
        cab->occupied_mover = vehicle->Physics.get();
        cab->controlling_mover_ = vehicle->Physics.get();
        cab->vehicle_name = vehicle->Name;
    }

    void use_null_renderer() {
        cab.reset();
        vehicle.reset();
        model_cache::instance().clear();
        global_renderer() = std::make_unique<null_renderer>();
        make_vehicle();
    }

    // Writes the vehicle's appearance file and reads the definition of the occupied cab from it.
    bool load(std::string const &text, int occupied) {
        scratch.write("dynamic/cabfix/t.mmd", text);
        clear_file_resolver_cache();
        return cab->LoadCabDefinition(occupied, "t.mmd");
    }

    scratch_directory scratch;
    std::unique_ptr<working_directory> directory;
    std::unique_ptr<gfx_renderer> previous_renderer;
    std::unique_ptr<TDynamicObject> vehicle;
    std::unique_ptr<TDriverCab> cab;
};

} // namespace test_support
