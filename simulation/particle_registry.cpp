// The particle registry: definition files read and cached, sources attached, updated and dropped.
#include "simulation/particle_registry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/utilities.h"

namespace simulation {

// Reads particle source definitions from text files, caches each as a template, and copies the
// template for every source attached to the world. The attach functions for models and vehicles go
// through attach(), which appends the copy, and then set the owner on that last element. update()
// advances the sources each frame and tells each whether it is far from the camera. Sources are
// held by value in a vector, so a reference to one lasts only until the next attach or removal.
particle_table particle_registry;

namespace {

constexpr char const *delimiters = "\n\r\t ,;[]";

// A definition file's tokens, with one token that a block refused put back to be read again.
class definition_reader {
public:
    explicit definition_reader(std::string const &path) : input(path, cParser::source_kind::file) {}

    // A token put back is served first and its slot emptied by the exchange. An empty result is
    // what the reading loops take as the end of input.
    std::string next()
    {
        if (!pending.empty()) {
            return std::exchange(pending, std::string{});
        }
        return input.take_string(true, delimiters);
    }
    float number() { return token_to_float(next()); }
    // There is a single slot, so a second token put back before the next read would replace the
    // first.
    void put_back(std::string token) { pending = std::move(token); }

private:
    cParser input;
    std::string pending;
};

// Calls the entry function for each key inside "{" ... "}"; a block not opened by "{" is ignored
// and its first token goes back to the caller.
template <typename Entry>
void read_block(definition_reader &reader, Entry const &entry)
{
    auto token = reader.next();
    if (token != "{") {
        // In "size_change: spawn_rate: 5" the block is missing; "spawn_rate:" goes back and the
        // caller reads it as its next key, leaving the modifier at its defaults.
        reader.put_back(std::move(token));
        return;
    }
    // The empty-token test ends the loop when the file stops before the closing brace.
    for (token = reader.next(); !token.empty() && token != "}"; token = reader.next()) {
        entry(token);
    }
}

// An unknown key is skipped without its value; the value then arrives as a key itself, matches
// nothing and is dropped too.
void read_initializer(definition_reader &reader, smoke_initializer &initializer)
{
    read_block(reader, [&](std::string const &key) {
        if (key == "min_inclination:") {
            initializer.min_inclination = reader.number();
        } else if (key == "max_inclination:") {
            initializer.max_inclination = reader.number();
        } else if (key == "min_velocity:") {
            initializer.min_velocity = reader.number();
        } else if (key == "max_velocity:") {
            initializer.max_velocity = reader.number();
        } else if (key == "min_size:") {
            initializer.min_size = reader.number();
        } else if (key == "max_size:") {
            initializer.max_size = reader.number();
        } else if (key == "min_opacity:") {
            initializer.min_opacity = reader.number();
        } else if (key == "max_opacity:") {
            initializer.max_opacity = reader.number();
        } else if (key == "color:") {
            for (int channel = 0; channel < 3; ++channel) {
                // Channels are written as 0 to 255 and stored as 0 to 1: 128 becomes about 0.502,
                // and 300 is clamped to 1.
                initializer.colour[channel] = std::clamp(reader.number() / 255.f, 0.f, 1.f);
            }
        }
    });
}

void read_modifier(definition_reader &reader, smoke_modifier &modifier)
{
    read_block(reader, [&](std::string const &key) {
        if (key == "step:") {
            modifier.step = reader.number();
        } else if (key == "min:") {
            modifier.min = reader.number();
        } else if (key == "max:") {
            modifier.max = reader.number();
        }
    });
}

smoke_source read_definition(std::string const &path)
{
    smoke_source definition;
    definition_reader reader(path);
    for (auto key = reader.next(); !key.empty() && key != "}"; key = reader.next()) {
        if (key == "spawn_rate:") {
            definition.spawn_rate = reader.number();
        } else if (key == "initializer:") {
            read_initializer(reader, definition.initializer);
        } else if (key == "size_change:") {
            read_modifier(reader, definition.size_change);
        } else if (key == "opacity_change:") {
            read_modifier(reader, definition.opacity_change);
        }
    }
    // The address of the setting is stored, not its value, so the template and every copy of it
    // point at the one live setting.
    definition.opacity_change.divisor = &global_settings().gfx_smoke_fidelity;
    return definition;
}

} // namespace

smoke_source const *particle_table::find_definition(std::string const &name)
{
    // The lower-case key serves both cache and path, so names differing only in case share one
    // definition and one file.
    auto const key = to_lower_copy(name);
    if (auto const found = definitions.find(key); found != definitions.end()) {
        return &found->second;
    }
    std::string const path = "data/" + key + ".txt";
    // a refused name (outside the data tree) counts as missing
    auto const resolved = resolve_file_path(path, path_origin::content);
    if (resolved.empty()) {
        report_error("Bad file: failed to locate particle source configuration file \"" + path + "\"",
                     log_types::file);
        // A failure is not cached, so each later request for the same name searches and reports
        // again.
        return nullptr;
    }
    // Map elements do not move when the table grows, so the returned pointer stays good until
    // clear().
    return &definitions.emplace(key, read_definition(resolved)).first->second;
}

bool particle_table::attach(std::string const &name, glm::dvec3 const &offset)
{
    auto const *definition = find_definition(name);
    if (definition == nullptr) {
        return false;
    }
    // The source is a copy, so changing it leaves the cached template as it was.
    auto &source = sources_.emplace_back(*definition);
    // The limit is worked out once, from the fidelity at the time of attaching.
    source.max_particles =
        smoke_particle_limit(source.spawn_rate, source.opacity_change, global_settings().gfx_smoke_fidelity);
    source.offset = offset;
    source.bounding_centre = offset;
    return true;
}

bool particle_table::attach_to_model(std::string const &name, TAnimModel *model, glm::dvec3 const &offset)
{
    if (!attach(name, offset)) {
        return false;
    }
    // attach() has just appended the source, so the last element is the new one.
    auto &source = sources_.back();
    source.owner_model = model;
    source.owner_kind = model != nullptr ? smoke_source::model : smoke_source::none;
    // Taken again once the owner is set, replacing the bare offset that attach() put there.
    source.bounding_centre = source.location();
    return true;
}

bool particle_table::attach_to_vehicle(std::string const &name, TDynamicObject *vehicle, glm::dvec3 const &offset)
{
    if (!attach(name, offset)) {
        return false;
    }
    auto &source = sources_.back();
    source.owner_vehicle = vehicle;
    source.owner_kind = vehicle != nullptr ? smoke_source::vehicle : smoke_source::none;
    source.bounding_centre = source.location();
    return true;
}

void particle_table::remove_owned_by(TAnimModel const *model)
{
    std::erase_if(sources_, [model](smoke_source const &source) {
        // A source attached with a null model has the kind none, so passing null here does not
        // match it.
        return source.owner_kind == smoke_source::model && source.owner_model == model;
    });
}

void particle_table::update()
{
    double const dt = timer_delta();
    if (dt == 0.0) {
        return;
    }
    auto const &settings = global_settings();
    auto const camera = settings.camera.position;
    double const far_distance = 2.0 * settings.basedrawrange * settings.heightbase;
    for (auto &source : sources_) {
        // Distance is measured to the near edge of the bounding sphere: with a limit of 5000, a
        // source 5100 away with radius 200 counts as near.
        bool const far = glm::distance(camera, source.bounding_centre) - source.bounding_radius > far_distance;
        source.update(dt, far);
    }
}

void particle_table::clear()
{
    sources_.clear();
    definitions.clear();
}

} // namespace simulation
