// A small scenery reader for the event tests and the event fuzz target: tracks, memory cells, launchers, events and origins, then first-init.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <glm/vec3.hpp>

#include "core/logs.h"
#include "core/parser.h"
#include "events/basic_event.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "scene/scratch_data.h"

namespace scenery_snippet {

// Reads the top-level entries the events need; every other word is passed over, so that a
// node of another kind leaves its body to this loop, which skips it word by word.
class reader {
public:
    // The parser lives only for this call, while what it reads stays in the global registries and
    // in scratch.
    void load_file(std::string const &path)
    {
        cParser parser(path, cParser::source_kind::file);
        load(parser);
    }
    void load_text(std::string const &text)
    {
        cParser parser(text, cParser::source_kind::text);
        load(parser);
    }

    // Each branch takes its entry's words from the same parser, so the loop goes on right behind
    // them. An empty word ends the input. An entry word inside a skipped body would start an
    // entry, so such bodies must not contain one.
    void load(cParser &parser)
    {
        for (auto word = parser.take_string(); !word.empty(); word = parser.take_string()) {
            if (word == "node") {
                read_node(parser);
            }
            else if (word == "event") {
                read_event(parser);
            }
            else if (word == "origin") {
                auto const offset = read_dvec3(parser);
                // The stack holds absolute sums, so nested blocks add up: (100, 0, 0) and then
                // (10, 0, 5) puts (110, 0, 5) on top, and the matching endorigin brings back (100,
                // 0, 0).
                scratch.origins.push(origin() + offset);
            }
            else if (word == "endorigin") {
                read_endorigin(parser);
            }
        }
    }

    // The top of the origin stack, (0, 0, 0) when no block is open.
    glm::dvec3 origin() const { return scratch.origins.empty() ? glm::dvec3{} : scratch.origins.top(); }

    // Kept from one load to the next on the same reader: an origin block left open by the first
    // still shifts what the second reads.
    scene::scratch_data scratch;

private:
    // Where a node's header was read, kept for the duplicate report because the parser has moved
    // on by the time the name is registered.
    struct node_place {
        std::string file;
        std::int64_t line = 0;
    };

    void read_node(cParser &parser)
    {
        scene::node_header header;
        // The words after "node" come in a fixed order: largest range, smallest range, name, type.
        // What follows depends on the type and is left to the branch below.
        parser.fetch_tokens(4);
        parser.pop_double(header.range_max).pop_double(header.range_min).pop_string(header.name).pop_string(header.type);
        // The word "none" stands for a node without a name, so the registries are given an empty
        // one.
        if (header.name == "none") {
            header.name.clear();
        }
        node_place const place{parser.current_file_name(), parser.line_number()};
        if (header.type == "track") {
            read_track(parser, header, place);
        }
        else if (header.type == "memcell") {
            read_memcell(parser, header, place);
        }
        else if (header.type == "eventlauncher") {
            read_launcher(parser, header, place);
        }
    }

    // The origin goes into Load itself here, whereas cells and launchers are shifted after
    // loading.
    void read_track(cParser &parser, scene::node_header const &header, node_place const &place)
    {
        auto piece = std::make_unique<TTrack>(header);
        piece->Load(parser, origin());
        // Taken before the move, after which piece no longer serves to reach the track. The
        // pointer is used below even when the name was a duplicate, so the registry has to keep
        // the object in that case too.
        auto *const track = piece.get();
        if (!simulation::track_registry.insert(std::move(piece), track->name)) {
            report_duplicate("track", track->name, place);
        }
        // Without a region the track is registered but not placed in the world.
        if (simulation::region != nullptr) {
            simulation::region->add_track(track);
        }
    }

    void read_memcell(cParser &parser, scene::node_header const &header, node_place const &place)
    {
        auto owned = std::make_unique<TMemCell>(header);
        owned->Load(parser);
        // Load leaves the position as written in the file, and the origin is added once, before
        // the region gets the cell: (5, 0, 0) under origin (100, 0, 0) becomes (105, 0, 0).
        owned->location = transform(owned->location);
        auto *const cell = owned.get();
        if (!simulation::memcell_registry.insert(std::move(owned), cell->name)) {
            report_duplicate("memory cell", cell->name, place);
        }
        if (simulation::region != nullptr) {
            simulation::region->add_memcell(cell);
        }
    }

    void read_launcher(cParser &parser, scene::node_header const &header, node_place const &place)
    {
        // The position stands ahead of the words that Load reads, so it has to be taken first. It
        // is stored, shifted by the origin, once Load is done.
        auto const position = read_dvec3(parser);
        auto owned = std::make_unique<TEventLauncher>(header);
        owned->Load(parser);
        owned->location = transform(position);
        auto *const launcher = owned.get();
        if (!simulation::event_registry.insert_launcher(std::move(owned))) {
            report_duplicate("event launcher", launcher->name, place);
        }
        // A global launcher goes on the registry's own list and needs no region. A local one goes
        // to the region, if there is one. A radio-activated launcher that is not global joins
        // neither and is only registered.
        if (launcher->IsGlobal()) {
            simulation::event_registry.add_launcher(launcher);
        }
        else if (!launcher->IsRadioActivated() && simulation::region != nullptr) {
            simulation::region->add_launcher(launcher);
        }
    }

    void read_event(cParser &parser)
    {
        auto event = make_event(parser);
        if (event == nullptr) {
            // An event that could not be made is passed over up to "endevent" or the end of the
            // input; otherwise load would take the words of its body for entries.
            for (auto word = parser.take_string(); !word.empty() && word != "endevent"; word = parser.take_string()) {
            }
            return;
        }
        // The event is filled in before the registry takes it over.
        event->deserialize(parser, scratch);
        simulation::event_registry.insert(std::move(event));
    }

    void read_endorigin(cParser &parser)
    {
        // A stray endorigin is reported and changes nothing, so reading goes on with a zero
        // origin.
        if (scratch.origins.empty()) {
            report_error("Bad origin: endorigin instruction with empty origin stack in file \"" +
                         parser.current_file_name() + "\" (line " + std::to_string(parser.line_number() - 1) + ")");
            return;
        }
        scratch.origins.pop();
    }

    // Only the origin moves points here: this reader knows no "rotate".
    glm::dvec3 transform(glm::dvec3 const &point) const { return point + origin(); }

    // Only reports: the callers carry on and still hand the node to the region or launcher list.
    static void report_duplicate(std::string const &kind, std::string const &name, node_place const &place)
    {
        report_error("Bad scenario: duplicate " + kind + " name \"" + name + "\" defined in file \"" + place.file +
                     "\" (line " + std::to_string(place.line) + ")");
    }
};

// First-init in the loader's order: the track graph, the wires, the events, the launchers, then
// the cells' tracks and ":sent" events.
inline void first_init()
{
    // Works on the global registries rather than on one reader, so it belongs after the last load
    // whose entries are to be bound.
    simulation::track_registry.bind_after_load();
    simulation::traction_registry.connect_after_load();
    simulation::event_registry.init_events();
    simulation::event_registry.init_launchers();
    simulation::memcell_registry.bind_tracks();
}

// The event registry's text, then the node text of every cell the scenery export writes.
inline std::string export_text()
{
    std::ostringstream text;
    simulation::event_registry.export_as_text(text);
    for (auto const &cell : simulation::memcell_registry) {
        // Empty slots, cells marked as not exportable and cells that belong to a group are left
        // out; group 0 means no group.
        if (cell != nullptr && cell->exportable && cell->group == 0) {
            cell->export_text(text);
        }
    }
    return text.str();
}

} // namespace scenery_snippet
