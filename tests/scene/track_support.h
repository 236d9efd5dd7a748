// Test world for the track tests: a region, cleared registries, a null renderer and node-text helpers.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "core/settings.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "resources/material.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "tests/support/bare_model.h"
#include "tests/support/plain_event.h"
#include "tests/scene/scene_test_loader.h"
#include "vehicle/anim_model.h"

namespace track_test {

inline std::string fixture_path(std::string const &name) { return std::string(ZQ_TEST_DIR) + "/fixtures/" + name; }

inline std::string read_file(std::string const &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Resets the process state of the track network before and after each test; settings it touches come back.
class world {
public:
    world() : settings_(global_settings())
    {
        scene_test::reset_world_state();
        simulation::region = region.get();
        renderer_ = std::exchange(global_renderer(), std::make_unique<null_renderer>());
    }
    ~world()
    {
        simulation::region = nullptr;
        scene_test::reset_world_state();
        global_renderer() = std::move(renderer_);
        global_settings() = settings_;
    }
    world(world const &) = delete;
    world &operator=(world const &) = delete;

    void load(std::string const &text) { loader.load_text(text); }
    void load_fixture(std::string const &name) { loader.load_file(fixture_path(name)); }
    void bind() { simulation::track_registry.bind_after_load(); }
    TTrack *track(std::string const &name) const { return simulation::track_registry.find(name); }

    // A fresh registry and region, as for a second scenario load.
    void reload()
    {
        simulation::region = nullptr;
        scene_test::reset_world_state();
        region = std::make_unique<scene::world_region>();
        simulation::region = region.get();
        loader.reset();
    }

    basic_event *add_event(std::string const &name, double delay = 0.0)
    {
        auto event = std::make_unique<test_support::plain_event>(name, delay);
        auto *raw = event.get();
        simulation::event_registry.insert(std::move(event));
        return raw;
    }
    TMemCell *add_memcell(std::string const &name)
    {
        scene::node_header header;
        header.name = name;
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        auto *raw = cell.get();
        simulation::memcell_registry.insert(std::move(cell), name);
        return raw;
    }
    // A model with one animated part, as a turntable needs.
    TAnimModel *add_model(std::string const &name)
    {
        scene::node_header header;
        header.name = name;
        header.type = "model";
        auto model = std::make_unique<TAnimModel>(header);
        model->Model = test_support::bare_model({"bridge"});
        model->GetContainer("bridge");
        auto *raw = model.get();
        simulation::model_registry.insert(std::move(model), name);
        return raw;
    }
    std::string material_name(material_ref material) const
    {
        return material == 0 ? std::string("none") : global_renderer()->Material_Data(material).name;
    }

    std::unique_ptr<scene::world_region> region = std::make_unique<scene::world_region>();
    scene_test::node_loader loader;

private:
    sim_settings settings_;
    std::unique_ptr<gfx_renderer> renderer_;
};

// One "track" node around a body: "node -1 0 <name> track <body> endtrack".
inline std::string track_node(std::string const &name, std::string const &body)
{
    return "node -1 0 " + name + " track " + body + " endtrack\n";
}

// A plain unvisible rail straight between two points, with extra properties.
inline std::string straight(std::string const &name, std::string const &from, std::string const &to,
                            std::string const &properties = "", std::string const &kind = "normal")
{
    return track_node(name, kind + " 0 1.435 0.15 25 20 0 flat unvis " + from + " 0 0 0 0 0 0 0 " + to + " 0 0 " +
                                properties);
}

} // namespace track_test
