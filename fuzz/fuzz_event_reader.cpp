// Fuzz target of the event, cell and launcher readers: read, first-init, launch everything, run, export, read back, export again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/sound_source.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "fuzz/fuzz_environment.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "scene/traction_power_source.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/bare_model.h"
#include "tests/support/scenery_snippet.h"
#include "vehicle/anim_model.h"

namespace {

bool prepare_environment()
{
    fuzz_support::enter_empty_directory();
    global_renderer() = std::make_unique<null_renderer>();
    return true;
}

scene::node_header header_named(std::string const &name)
{
    scene::node_header header;
    header.name = name;
    return header;
}

// The objects the seeds name besides tracks and cells: a model with a door, a sound, a power source.
void register_objects()
{
    auto model = std::make_unique<TAnimModel>(header_named("model1"));
    model->Model = test_support::bare_model({"door"});
    simulation::model_registry.insert(std::move(model), "model1");
    auto sound = std::make_unique<sound_source>();
    sound->name = "snd1";
    simulation::sound_registry.insert(std::move(sound), "snd1");
    simulation::power_source_registry.insert(std::make_unique<TTractionPowerSource>(header_named("ps1")), "ps1");
}

void reset_globals()
{
    scene_test::reset_world_state();
    simulation::sound_registry.clear();
}

void run_frames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        timer_update(false);
        simulation::event_registry.update();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = prepare_environment();
    (void)prepared;

    std::string const text(reinterpret_cast<char const *>(data), size);
    reset_globals();
    global_settings() = sim_settings{};
    global_settings().debuglog = 0;
    global_frame_clock() = frame_clock{};
    global_frame_clock().set_counter_source([] { return std::int64_t{0}; }, [] { return std::int64_t{1}; });
    timer_set_delta_override(0.5);
    auto region = std::make_unique<scene::world_region>();
    simulation::region = region.get();
    register_objects();

    {
        scenery_snippet::reader reader;
        reader.load_text(text);
    }
    scenery_snippet::first_init();
    // By index: an instant run may not add events, but the deque must not be walked by iterator
    // while the registry is in use.
    auto const &events = simulation::event_registry.all_events();
    for (std::size_t index = 0; index < events.size(); ++index) {
        simulation::event_registry.add_to_queue(events[index].get(), nullptr, 0.0);
    }
    run_frames(3);

    auto const first = scenery_snippet::export_text();
    simulation::event_registry.clear();
    simulation::memcell_registry.clear();
    {
        scenery_snippet::reader reader;
        reader.load_text(first);
    }
    if (scenery_snippet::export_text() != first) {
        std::abort();
    }

    reset_globals();
    simulation::region = nullptr;
    return 0;
}
