// Fuzz target of the track node reader: the input is the body after "node 1000 0 t1 track", then binding and export.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/parser.h"
#include "events/event_registry.h"
#include "fuzz/fuzz_environment.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "scene/isolated.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"

namespace {

// Runs once, before the first track is built; the renderer it installs is shared by all later
// inputs.
bool prepare_environment()
{
    fuzz_support::enter_empty_directory();
    global_renderer() = std::make_unique<null_renderer>();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = prepare_environment();
    (void)prepared;

    std::string const body(reinterpret_cast<char const *>(data), size);
    // Each input gets its own region. The global pointer does not own it, so it is reset below
    // before this unique_ptr destroys the region.
    auto region = std::make_unique<scene::world_region>();
    simulation::region = region.get();
    {
        cParser parser(body, cParser::source_kind::text);
        scene::node_header header;
        // The header is filled by hand because the parser starts at the body, after the words that
        // would have supplied these values.
        header.range_max = 1000.0;
        header.name = "t1";
        header.type = "track";
        auto piece = std::make_unique<TTrack>(header);
        piece->Load(parser, {});
        // The plain pointer is taken before ownership moves to the registry, because piece is null
        // afterwards. It stays usable until the registry is cleared.
        auto *const raw = piece.get();
        simulation::track_registry.insert(std::move(piece), raw->name);
        region->add_track(raw);
        // Binding follows the insertion, so that the new track is in the registry when it runs.
        simulation::track_registry.bind_after_load();
        std::ostringstream text;
        raw->export_text(text);
        // Running off both ends makes the pieces of an open end.
        raw->CreateNullTrack(0);
        raw->CreateNullTrack(1);
    }
    // These containers are global, so the track and whatever its loading added would otherwise
    // carry over into the next input.
    simulation::track_registry.clear();
    isolated_list.clear();
    simulation::event_registry.clear();
    simulation::region = nullptr;
    return 0;
}
