// The text of a picked node: what it is, where it is, and its group.
#include "editor/itemproperties_panel.h"

#include <cmath>
#include <string_view>

#include <imgui.h>

#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "editor/node_operations.h"
#include "events/basic_event.h"
#include "events/memcell.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "scene/isolated.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "simulation/node_group_registry.h"
#include "vehicle/anim_model.h"

namespace {

// Turns a picked scenery node into lines of text and draws them in a window. Each update clears
// both line lists, writes a header with name and position, adds lines for the node's own kind, and
// ends with a summary of its group. Drawing only reads what the last update stored, so update has
// to run first. With nothing picked, the pointer's world position is the single line shown.
std::string fixed(double value) { return to_string_fixed(value, 2); }

std::string vector_text(glm::dvec3 const &v) { return "[" + fixed(v.x) + ", " + fixed(v.y) + ", " + fixed(v.z) + "]"; }

std::string name_or_none(std::string const &name) { return name.empty() ? "(none)" : to_ascii_printable(name); }

// Cuts the prefix only at the very start of the text: "models/a/b" without "models/" gives "a/b",
// while "x/models/a" comes back whole.
std::string without_prefix(std::string const &text, std::string_view prefix) {
    return starts_with_sv(text, prefix) ? text.substr(prefix.size()) : text;
}

std::string node_header(scene::basic_node const &node) {
    auto const &camera = global_settings().camera.position;
    // Only x and z count, so this is the distance over the ground and height is ignored. With the
    // camera at (0, 50, 0) and the node at (3, 0, 4) it shows 5.0 m.
    double const distance = std::hypot(node.location.x - camera.x, node.location.z - camera.z);
    return "name: " + name_or_none(node.name) + "\nlocation: " + vector_text(node.location) +
           " (distance: " + to_string_fixed(distance, 1) + " m)";
}

void add_memcell_lines(TMemCell const &cell, std::deque<text_line> &lines) {
    lines.push_back({"data: [" + win1250_to_utf8(cell.text) + "] [" + fixed(cell.value1) + "] [" +
                     fixed(cell.value2) + "]"});
    lines.push_back({"track: " + (cell.track != nullptr ? name_or_none(cell.track->name) : std::string("(none)"))});
}

void add_model_lines(TAnimModel const &model, std::deque<text_line> &lines) {
    // Angles are shown in [0, 360), so a stored -90 reads 270.00; the model itself is not changed.
    std::string text = "angle_x: " + fixed(editor::wrap_angle(model.Angles.x)) + " deg, " +
                       "angle_y: " + fixed(editor::wrap_angle(model.Angles.y)) + " deg, " +
                       "angle_z: " + fixed(editor::wrap_angle(model.Angles.z)) + " deg;\nlights: ";
    if (model.LightsInUse <= 0) {
        text += "(none)";
    }
    // Bounded by both the count in use and light_count, so a model that reports more lights than
    // light_count lists just the first light_count of them.
    for (int light = 0; light < model.LightsInUse && light < static_cast<int>(TAnimModel::light_count); ++light) {
        text += (light > 0 ? ", " : "") + fixed(model.LightState(static_cast<unsigned int>(light)));
    }
    lines.push_back({text});
    auto const mesh = without_prefix(model.ModelName, "models/");
    auto const skin = without_prefix(model.TextureName, "textures/");
    lines.push_back({"mesh: " + (mesh.empty() ? std::string("(none)") : mesh)});
    lines.push_back({"skin: " + (skin.empty() ? std::string("(none)") : skin)});
}

std::string material_name(material_ref material) {
    auto &renderer = global_renderer();
    // Handle 0 stands for no material and shows as "(none)". The same text covers a missing
    // renderer, which would otherwise be dereferenced below.
    if (material == 0 || !renderer) {
        return "(none)";
    }
    return renderer->Material_Data(material).name;
}

std::string event_list_text(char const *name, event_list const &events) {
    std::string text = std::string(name) + ": [";
    for (std::size_t index = 0; index < events.size(); ++index) {
        // An entry keeps its name even when no event is attached to it, and is then marked: names
        // a and b with only a resolved give "ev1: [a, b (missing)] ".
        text += (index > 0 ? ", " : "") + events[index].name + (events[index].event == nullptr ? " (missing)" : "");
    }
    // The trailing space parts the lists, since the caller joins six of them into one line.
    return text + "] ";
}

void add_track_lines(TTrack const &track, std::deque<text_line> &lines) {
    std::string circuits;
    // Circuit names are joined with commas; the separator is left out while the string is still
    // empty, so the first name gets none.
    for (auto const *circuit : track.Isolated) {
        circuits += (circuits.empty() ? "" : ", ") + to_ascii_printable(circuit->name);
    }
    lines.push_back({"isolated: " + (circuits.empty() ? std::string("(none)") : circuits) +
                     "\nvelocity: " + fixed(track.VelocityLimit) + "\nwidth: " + fixed(track.Gauge) + " m" +
                     "\nfriction: " + fixed(track.Friction()) + "\nquality: " + to_string_int(track.Quality)});
    lines.push_back({"skins:\n " + material_name(track.PrimaryMaterial) + ", " + material_name(track.SecondaryMaterial)});
    std::string paths = "paths: ";
    for (auto const &path : track.Paths) {
        paths += "\n " + vector_text(path.start_point) + "->" + vector_text(path.end_point) + " ";
    }
    lines.push_back({paths});
    lines.push_back({event_list_text("ev0", track.Event0) + event_list_text("ev0all", track.EventAll0) +
                     event_list_text("ev1", track.Event1) + event_list_text("ev1all", track.EventAll1) +
                     event_list_text("ev2", track.Event2) + event_list_text("ev2all", track.EventAll2)});
}

// The names' common beginning; empty once a name shares no first character with it.
std::string common_prefix(simulation::node_group const &group) {
    std::string prefix;
    bool first = true;
    auto take = [&](std::string const &name) {
        // Unnamed nodes and those called "none" are passed over with true, meaning carry on;
        // compared like the others, they could wipe out the prefix the real names share.
        if (name.empty() || name == "none") {
            return true;
        }
        // The first usable name is taken whole as the prefix, and later names can only shorten it.
        if (first) {
            prefix = name;
            first = false;
            return true;
        }
        // With names "st_a1", "st_a2" and "st_b" the prefix goes from "st_a1" to "st_a" to "st_".
        // Once it is empty, the false returned below ends the search, as no later name could
        // lengthen it.
        prefix.resize(common_prefix_length(prefix, name));
        return !prefix.empty();
    };
    for (auto const *node : group.nodes) {
        if (!take(node->name)) {
            return prefix;
        }
    }
    for (auto const *event : group.events) {
        if (!take(event->name)) {
            return prefix;
        }
    }
    return prefix;
}

} // namespace

itemproperties_panel::itemproperties_panel() : ui_panel("Node Properties", true) {
    title = global_translation_table().lookup("Node Properties");
}

void itemproperties_panel::update(scene::basic_node const *picked) {
    // Kept for draw, which shows the group section only while a node is picked. The panel does not
    // own the node.
    node_ = picked;
    text_lines.clear();
    group_lines.clear();
    // Both lists are already cleared here, so no group lines of an earlier node survive the
    // return.
    if (picked == nullptr) {
        text_lines.push_back({"mouse location: " + vector_text(editor::pointer_world_position())});
        return;
    }
    text_lines.push_back({node_header(*picked)});
    // The casts choose the extra lines by the node's real type; a node of another kind keeps just
    // its header and the group summary.
    if (auto const *cell = dynamic_cast<TMemCell const *>(picked)) {
        add_memcell_lines(*cell, text_lines);
    } else if (auto const *model = dynamic_cast<TAnimModel const *>(picked)) {
        add_model_lines(*model, text_lines);
    } else if (auto const *track = dynamic_cast<TTrack const *>(picked)) {
        add_track_lines(*track, text_lines);
    }
    update_group_info(*picked);
}

void itemproperties_panel::update_group_info(scene::basic_node const &picked) {
    // Handle 0 means no group. Handle 1 is summarised here, although editor::is_grouped does not
    // count it as a group.
    if (picked.group == 0) {
        return;
    }
    auto const *group = simulation::node_groups().find(picked.group);
    if (group == nullptr) {
        return;
    }
    // Finding the prefix may walk every name in the group, so it is done when the group handle
    // changes and not on each update. The handle starts at 0, which has already returned above, so
    // the first group picked is always worked out. The counts below are read afresh each time.
    if (picked.group != summarised_group_) {
        names_prefix_ = common_prefix(*group);
        summarised_group_ = picked.group;
    }
    group_lines.push_back({"nodes: " + std::to_string(group->nodes.size()) +
                           "\nevents: " + std::to_string(group->events.size())});
    group_lines.push_back({"names prefix: " + (names_prefix_.empty() ? std::string("(none)") : names_prefix_)});
}

void itemproperties_panel::draw() {
    if (!is_open || text_lines.empty()) {
        return;
    }
    if (begin_window()) {
        for (auto const &line : text_lines) {
            draw_line(line);
        }
        // The collapsing header is tested last, so ImGui draws it only when there are group lines
        // to put under it.
        if (node_ != nullptr && !group_lines.empty() && ImGui::CollapsingHeader("Parent Group")) {
            for (auto const &line : group_lines) {
                draw_line(line);
            }
        }
    }
    // ImGui needs an End for every Begin, even when Begin reports that the contents are hidden, so
    // this stands outside the if.
    ImGui::End();
}
