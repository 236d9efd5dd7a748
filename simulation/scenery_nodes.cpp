// The scenery "node" entries: each kind read by its own reader, then registered, grouped and placed; static models baked.
#include "simulation/state_serializer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "audio/sound_source.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "scene/scene_node.h"
#include "scene/shape_node.h"
#include "scene/track.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "scene/world_region.h"
#include "simulation/instance_placement.h"
#include "simulation/node_group_registry.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

namespace {

// Reads node entries and passes the objects to their registry, the current group and the region. A
// shared header comes first, then read_node_body picks the reader by type; registries take
// ownership, while groups and the region get plain pointers. Models with a negative minimum range
// are baked into shapes and not kept as instances. create_model and create_eventlauncher run the
// same readers on a text of their own, with a fresh scratch, and then set the location given by
// the caller.
struct node_place {
    // A reference, not a copy: the name has to outlive the place. In read_node_body it refers to
    // node_file, which the parser fills just before.
    std::string const &file;
    std::int64_t line = 0;
};

void report_duplicate(std::string const &kind, std::string const &name, node_place const &place)
{
    report_error("Bad scenario: duplicate " + kind + " name \"" + name + "\" defined in file \"" + place.file +
                 "\" (line " + std::to_string(place.line) + ")");
}

// Registers the node under its name. A name taken already is reported; it then finds this node.
template <typename Registry, typename Node>
Node *register_node(Registry &registry, std::unique_ptr<Node> owned, std::string const &kind, node_place const &place)
{
    // Taken before the move empties owned. The pointer handed back does not own the node; the
    // registry does.
    auto *const node = owned.get();
    if (!registry.insert(std::move(owned), node->name)) {
        report_duplicate(kind, node->name, place);
    }
    return node;
}

glm::dvec3 origin_offset(scene::scratch_data const &scratch)
{
    // Outside any origin directive the stack is empty and the offset is zero.
    return scratch.origins.empty() ? glm::dvec3{} : scratch.origins.top();
}

void add_to_current_group(scene::basic_node *node)
{
    node_groups().insert_node(node_groups().current_group(), node);
}

// Switch track beds made by the track code replace the ones these include files carry.
bool is_switch_bed_file(std::string const &file)
{
    // The shortest match, "scenery/zwr.inc", has 15 characters.
    return file.size() >= 15 && file.starts_with("scenery/zwr") && file.ends_with(".inc");
}

scene::node_header read_header(cParser &input)
{
    scene::node_header header;
    input.fetch_tokens(4);
    // The text gives the maximum range before the minimum, then name and type: "1000 0 none model"
    // is a nameless model seen up to 1000.
    input.pop_double(header.range_max).pop_double(header.range_min).pop_string(header.name).pop_string(header.type);
    if (header.name == "none") {
        header.name.clear();
    }
    return header;
}

void attach_smoke_sources(TAnimModel &model)
{
    // An instance may be without a loaded model, and then has no sources to attach.
    if (model.Model == nullptr) {
        return;
    }
    for (auto const &source : model.Model->smoke_sources) {
        particle_registry.attach_to_model(source.name, &model, glm::dvec3(source.position));
    }
}

void bake_submodel(TSubModel const &submodel, glm::dmat4 const &placement, scene::scratch_data const &scratch)
{
    auto shape = scene::shape_node::from_submodel(submodel);
    // A submodel without geometry adds no shape; bake_static_model still goes on to its children.
    if (shape.vertices.empty()) {
        return;
    }
    glm::mat4 chain;
    submodel.AccumulatedMatrix(chain);
    // The submodel's own matrix acts first and the instance placement second; swapping the factors
    // would misplace every part that has an offset or rotation. Double precision keeps vertices
    // accurate far from the world's centre.
    auto const transform = placement * glm::dmat4(chain);
    // The 3x3 part drops the translation, which must not move a direction.
    auto const normals = glm::dmat3(transform);
    for (auto &vertex : shape.vertices) {
        vertex.position = glm::dvec3(transform * glm::dvec4(vertex.position, 1.0));
        auto const normal = normals * glm::dvec3(vertex.normal);
        auto const length = glm::length(normal);
        // Scaling changes the length, so a normal doubled by the matrix is divided by 2 again. One
        // of zero length stays as it was, avoiding a division by zero.
        vertex.normal = length > 0.0 ? glm::vec3(normal / length) : vertex.normal;
    }
    // Centre and radius described the untransformed vertices, so both are renewed once the
    // vertices have moved.
    shape.centre = scene::vertex_mean(shape.vertices);
    shape.invalidate_radius();
    // The last argument is false here, where the vertices are already placed, and true for shapes
    // read from text, which are handed over as written.
    simulation::region->add_shape(std::move(shape), scratch, false);
}

} // namespace

void state_serializer::deserialize_node(cParser &input, scene::scratch_data &scratch)
{
    auto const header = read_header(input);
    // The line number is taken after the header and before the body, so a duplicate is reported
    // where the node begins and not where it ends.
    read_node_body(input, scratch, header, input.line_number());
}

void state_serializer::read_node_body(cParser &input, scene::scratch_data &scratch, scene::node_header const &header,
                                      std::int64_t line)
{
    input.current_file_name(node_file);
    node_place const place{node_file, line};
    auto const &settings = global_settings();
    // a view compares the sizes first: most of the kinds below are passed without a library call
    std::string_view const type = header.type;

    if (type == "dynamic") {
        deserialize_dynamic(input, scratch, header);
    } else if (type == "track") {
        auto owned = std::make_unique<TTrack>(header);
        // Tracks, like traction below, get the origin offset alone; the scratch rotation is not
        // applied to them here.
        owned->Load(input, origin_offset(scratch));
        auto *const track = register_node(track_registry, std::move(owned), "track", place);
        add_to_current_group(track);
        region->add_track(track);
    } else if (type == "traction") {
        // With traction off the body must still be consumed, up to the end word of this kind:
        // "endtraction" here, a plain "end" for power sources.
        if (!settings.loadtraction) {
            skip_until(input, "endtraction");
            return;
        }
        auto owned = std::make_unique<TTraction>(header);
        owned->Load(input, origin_offset(scratch));
        auto *const traction = register_node(traction_registry, std::move(owned), "traction piece", place);
        add_to_current_group(traction);
        region->add_traction(traction);
    } else if (type == "tractionpowersource") {
        if (!settings.loadtraction) {
            skip_until(input, "end");
            return;
        }
        auto owned = std::make_unique<TTractionPowerSource>(header);
        owned->Load(input);
        owned->location = transform(owned->location, scratch);
        register_node(power_source_registry, std::move(owned), "power grid source", place);
    } else if (type == "model") {
        // A negative minimum range marks scenery that never changes. The instance serves as a
        // source for the bake and is destroyed afterwards, so it gets no registry entry, group or
        // smoke sources.
        if (header.range_min < 0.0) {
            // The binary terrain cache already stands in for this geometry, so baking it too would
            // double it.
            if (scratch.terrain_cached) {
                skip_until(input, "endmodel");
                return;
            }
            if (auto model = deserialize_model(input, scratch, header)) {
                bake_static_model(*model, scratch);
            }
            return;
        }
        auto owned = deserialize_model(input, scratch, header);
        if (!owned) {
            return;
        }
        // Runs once the reader has set the location. The pointer stays valid through the
        // registration below, since moving the owner does not move the model.
        attach_smoke_sources(*owned);
        auto *const model = register_node(model_registry, std::move(owned), "3d model instance", place);
        add_to_current_group(model);
        region->add_model(model);
    } else if (type == "triangles" || type == "triangle_strip" || type == "triangle_fan") {
        // Text triangles are passed over in two cases: the terrain comes from the cache, or a
        // switch include file brings track beds while the track code makes its own.
        if (scratch.terrain_cached || (settings.createswitchtrackbeds && is_switch_bed_file(place.file))) {
            skip_until(input, "endtri");
            return;
        }
        region->add_shape(scene::shape_node::read_text(input, header), scratch, true);
    } else if (type == "lines" || type == "line_strip" || type == "line_loop") {
        if (scratch.terrain_cached) {
            skip_until(input, "endline");
            return;
        }
        region->add_lines(scene::lines_node::read_text(input, header), scratch);
    } else if (type == "memcell") {
        auto owned = std::make_unique<TMemCell>(header);
        owned->Load(input);
        owned->location = transform(owned->location, scratch);
        auto *const cell = register_node(memcell_registry, std::move(owned), "memory cell", place);
        add_to_current_group(cell);
        region->add_memcell(cell);
    } else if (type == "eventlauncher") {
        auto owned = deserialize_eventlauncher(input, scratch, header);
        auto *const launcher = owned.get();
        if (!event_registry.insert_launcher(std::move(owned))) {
            report_duplicate("event launcher", launcher->name, place);
        }
        // Global launchers go to the event registry's list and join neither group nor region.
        // Radio-activated ones are grouped but kept out of the region; the others get both.
        if (launcher->IsGlobal()) {
            event_registry.add_launcher(launcher);
        } else {
            add_to_current_group(launcher);
            if (!launcher->IsRadioActivated()) {
                region->add_launcher(launcher);
            }
        }
    } else if (type == "sound") {
        // Sounds are registered and placed in the region but not added to the current group.
        region->add_sound(register_node(sound_registry, deserialize_sound(input, scratch, header), "sound node", place));
    }
    // Any other type reads nothing more: its body reaches the keyword loop.
}

std::unique_ptr<TAnimModel> state_serializer::deserialize_model(cParser &input, scene::scratch_data &scratch,
                                                                scene::node_header const &header)
{
    // Position and angle precede the part that Load reads, so these reads cannot be reordered.
    auto const position = read_dvec3(input);
    auto const angle = input.take_float();
    auto model = std::make_unique<TAnimModel>(header);
    // The node's own angle adds to the vertical rotation in force: 30 under a rotation of 90 gives
    // 120. The other two angles come from the rotate directive alone.
    model->Angles = {scratch.rotation.x, angle + scratch.rotation.y, scratch.rotation.z};
    // Callers must expect null and then register nothing.
    if (!model->Load(input)) {
        return nullptr;
    }
    model->location = transform(position, scratch);
    return model;
}

void state_serializer::bake_static_model(TAnimModel &model, scene::scratch_data const &scratch)
{
    auto const placement = instance_matrix(model);
    // Every node of the tree, children included, so that no geometry is dropped.
    std::vector<TSubModel const *> pending;
    // Pushed from last to first, so the stack hands out submodel 0 first.
    for (auto index = model.SubmodelCount() - 1; index >= 0; --index) {
        pending.push_back(model.Submodel(index));
    }
    std::size_t visited = 0;
    // An explicit stack keeps deep trees off the call stack. The count limits the walk to 1000000
    // nodes, which also ends one whose child links lead back to an ancestor.
    while (!pending.empty() && visited++ < 1000000) {
        auto const *node = pending.back();
        pending.pop_back();
        bake_submodel(*node, placement, scratch);
        for (auto const *child = node->child; child != nullptr; child = child->next) {
            pending.push_back(child);
        }
    }
}

std::unique_ptr<TEventLauncher> state_serializer::deserialize_eventlauncher(cParser &input,
                                                                           scene::scratch_data &scratch,
                                                                           scene::node_header const &header)
{
    // The position stands before the launcher's own data and is held until Load has finished.
    auto const position = read_dvec3(input);
    auto launcher = std::make_unique<TEventLauncher>(header);
    launcher->Load(input);
    launcher->location = transform(position, scratch);
    return launcher;
}

namespace {

// A sound keeps single precision; a value beyond it saturates instead of overflowing.
float saturated_float(double value)
{
    return static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

} // namespace

std::unique_ptr<sound_source> state_serializer::deserialize_sound(cParser &input, scene::scratch_data &scratch,
                                                                  scene::node_header const &header)
{
    // Transformed at once, because the origin and rotation in scratch are those in force for this
    // node.
    auto const position = transform(read_dvec3(input), scratch);
    auto sound = std::make_unique<sound_source>(sound_placement::external, saturated_float(header.range_max));
    sound->offset(saturated_float(position.x), saturated_float(position.y), saturated_float(position.z));
    sound->name = header.name;
    sound->deserialize(input, 0, 0, 100);
    skip_until(input, "endsound");
    return sound;
}

namespace {

// "node max min name type": the text's name and type give way to the caller's.
scene::node_header read_runtime_header(cParser &input, std::string const &name, std::string const &type)
{
    // A scenery's keyword loop has consumed this word before a node is read; here it is still in
    // the text and would be taken for the maximum range.
    input.take_string(); // "node"
    auto header = read_header(input);
    header.name = name == "none" ? std::string() : name;
    header.type = type;
    return header;
}

} // namespace

TAnimModel *state_serializer::create_model(std::string const &text, std::string const &name,
                                           glm::dvec3 const &location)
{
    cParser input(text, cParser::source_kind::text);
    auto const header = read_runtime_header(input, name, "model");
    // Empty, so neither origin nor rotation alters the model: its angles come from the text alone,
    // and the position read there gives way to the caller's location below.
    scene::scratch_data scratch;
    auto owned = deserialize_model(input, scratch, header);
    if (!owned) {
        return nullptr;
    }
    auto *const model = owned.get();
    // The export writes dirty nodes into its separate file of modified objects, which keeps
    // run-time models apart from those of the scenery.
    model->dirty = true;
    model->location = location;
    model_registry.insert(std::move(owned), model->name);
    if (region != nullptr) {
        region->add_model(model);
    }
    return model;
}

TEventLauncher *state_serializer::create_eventlauncher(std::string const &text, std::string const &name,
                                                       glm::dvec3 const &location)
{
    cParser input(text, cParser::source_kind::text);
    auto const header = read_runtime_header(input, name, "eventlauncher");
    scene::scratch_data scratch;
    auto owned = deserialize_eventlauncher(input, scratch, header);
    auto *const launcher = owned.get();
    // Launchers from a scenery are initialised together in firstinit; one created from a text
    // looks up its first event by name here.
    launcher->event1 = event_registry.find_event(launcher->event1_name);
    launcher->location = location;
    event_registry.insert_launcher(std::move(owned));
    // The launcher belongs to the registry by now, so it is returned even when no region exists to
    // place it in.
    if (region != nullptr) {
        region->add_launcher(launcher);
    }
    return launcher;
}

} // namespace simulation
