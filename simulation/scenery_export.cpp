// The scenery export: the world written back as scenery text, the file's own objects, the run-time ones and the cells.
#include "simulation/state_serializer.h"

#include <fstream>
#include <ostream>
#include <string>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "events/event_registry.h"
#include "scene/world_region.h"
#include "simulation/node_group_registry.h"
#include "simulation/registries.h"

namespace simulation {

namespace {

// The nodes of one registry whose dirty flag matches and that belong to no group.
template <typename Registry>
void export_registry(std::ostream &stream, Registry const &registry, bool modified)
{
    for (auto const &node : registry) {
        if (node && node->dirty == modified && node->group == 0) {
            node->export_text(stream);
        }
    }
}

void export_memcells(std::ostream &stream)
{
    stream << "// memory cells\n";
    for (auto const &cell : memcell_registry) {
        if (cell && cell->exportable && cell->group == 0) {
            cell->export_text(stream);
        }
    }
    event_registry.export_as_text(stream);
}

// A content path for a file the export writes; the refusal is reported.
bool allowed(std::string const &path)
{
    if (is_path_inside_data_tree(path)) {
        return true;
    }
    report_error("Bad file: refused path outside the data tree \"" + path + "\"", log_types::file);
    return false;
}

// Writes one file new; false (reported) when it could not be written whole.
template <typename Writer>
bool write_file(std::string const &path, Writer const &writer)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (stream) {
        writer(stream);
        stream.close();
    }
    if (!stream) {
        report_error("Bad file: failed to write scenery export file \"" + path + "\"", log_types::generic);
        return false;
    }
    return true;
}

} // namespace

void state_serializer::export_nodes(std::ostream &stream, bool modified) const
{
    stream << "// groups\n";
    node_groups().export_as_text(stream, modified);
    stream << "// paths\n";
    export_registry(stream, track_registry, modified);
    stream << "// traction\n";
    export_registry(stream, traction_registry, modified);
    stream << "// traction power sources\n";
    export_registry(stream, power_source_registry, modified);
    stream << "// instanced models\n";
    export_registry(stream, model_registry, modified);
}

void state_serializer::export_as_text(std::string const &scenario_name) const
{
    if (scenario_name == "$.scn") {
        report_error("Bad file: scenery export not supported for file \"$.scn\"", log_types::generic);
        return;
    }
    write_log("Scenery data export in progress...");
    auto name = scenario_name;
    name.erase(0, name.find_first_not_of('$'));
    erase_extension(name);
    auto const base = "scenery/" + name + "_export";
    if (!allowed(name) || !allowed(base)) {
        write_log("Scenery data export failed.");
        return;
    }
    bool written = write_file(base + "_dirty.scm", [this](std::ostream &stream) { export_nodes(stream, true); });
    written &= write_file(base + ".scm", [this, &name](std::ostream &stream) {
        export_nodes(stream, false);
        stream << "// sounds\n";
        if (region != nullptr) {
            region->export_sounds(stream);
        }
        // last: an include reads its parameters up to "end" or the end of input
        stream << "// modified objects\ninclude ";
        write_word(stream, name + "_export_dirty.scm");
        stream << "\n";
    });
    written &= write_file(base + ".ctr", [](std::ostream &stream) { export_memcells(stream); });
    write_log(written ? "Scenery data export done." : "Scenery data export failed.");
}

} // namespace simulation
