// The appearance tests' fixture: a scratch data tree, a vehicle with its physics, a renderer with alpha skins.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../core/test_support.h"
#include "../support/logged_test.h"
#include "../support/tiny_wav.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/material.h"
#include "resources/model_cache.h"
#include "resources/texture.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

// The private step that runs the animations before drawing.
struct vehicle_animation_access {
    static void run(TDynamicObject &vehicle, double squared_distance) { vehicle.UpdateAnimations(squared_distance); }
};

namespace test_support {

// A null renderer whose materials named like a glass skin ("glass", ",2") have a first texture with alpha.
class skin_renderer : public null_renderer {
public:
    skin_renderer() : glass_(this) { glass_.textures[0] = 1; alpha_.has_alpha = true; }

    material_ref Lookup_Material(std::string const &name, bool load_now) override
    {
        auto const material = null_renderer::Lookup_Material(name, load_now);
        if (name.find("glass") != std::string::npos || name.find(",2") != std::string::npos) {
            glass_refs_.insert(material);
        }
        return material;
    }
    opengl_material const &Material_Data(material_ref material) const override
    {
        return glass_refs_.count(material) != 0 ? glass_ : null_renderer::Material_Data(material);
    }
    opengl_texture &Texture_Data(texture_ref) override { return alpha_; }
    opengl_texture const &Texture_Data(texture_ref) const override { return alpha_; }

private:
    opengl_material glass_;
    opengl_texture alpha_;
    std::set<material_ref> glass_refs_;
};

class appearance_test : public logged_test {
protected:
    void SetUp() override
    {
        logged_test::SetUp();
        std::filesystem::copy(std::filesystem::path(ZQ_TEST_DIR) / "data", scratch.path(),
                              std::filesystem::copy_options::recursive);
        directory = std::make_unique<working_directory>(scratch.path());
        // the default sounds of a vehicle and the files the definitions of these tests name
        for (auto const &entry : std::filesystem::directory_iterator(std::filesystem::path(ZQ_SOURCE_DIR) / "content/sounds")) {
            if (entry.is_regular_file()) {
                test_support::write_tiny_wav(scratch.path() / "sounds" / entry.path().filename());
            }
        }
        for (char const *name : {"t", "b", "e", "u", "l", "a", "c", "k", "h1", "h2", "h3", "r", "s", "v", "m", "x", "p", "o", "ca", "bl"}) {
            test_support::write_tiny_wav(scratch.path() / "sounds" / (std::string(name) + ".wav"));
        }
        previous_renderer = std::move(global_renderer());
        global_renderer() = std::make_unique<skin_renderer>();
        vehicle = make_vehicle();
    }
    void TearDown() override
    {
        vehicle.reset();
        model_cache::instance().clear();
        global_renderer() = std::move(previous_renderer);
        directory.reset();
    }

    // A train vehicle of 16 m with power, two-sided plug doors and a pantograph shoe of 0.6 m.
    static std::unique_ptr<TDynamicObject> make_vehicle()
    {
        auto made = std::make_unique<TDynamicObject>();
        made->Name = "v1";
        made->BaseDir = "dynamic/mmd/";
        made->Physics = std::make_unique<TVehiclePhysics>(0.0, "t", "v1", 0);
        auto &physics = *made->Physics;
        physics.Category = 1;
        physics.L = 16.0;
        physics.W = 3.0;
        physics.H = 4.2;
        physics.PWR = 2000.0;
        physics.nmax = 25.0;
        physics.Vmax = 120.0;
        physics.EnginePowerSource.CollectorParameters.CSW = 0.6;
        return made;
    }

    // Writes the appearance file of type "t" and reads it.
    void load(std::string const &text, std::string const &skin = "none", TDynamicObject *target = nullptr)
    {
        scratch.write("dynamic/mmd/t.mmd", text);
        clear_file_resolver_cache();
        (target != nullptr ? *target : *vehicle).LoadAppearance("t", skin);
    }

    TAnim &record(std::size_t index) { return vehicle->Animations.at(index); }
    TAnimPantograph &pantograph(int k) { return *vehicle->PantographAnimations[k].Pantograph; }

    scratch_directory scratch;
    std::unique_ptr<working_directory> directory;
    std::unique_ptr<gfx_renderer> previous_renderer;
    std::unique_ptr<TDynamicObject> vehicle;
};

} // namespace test_support
