// The map objects: their markers, and the build from the node groups after each load.
#include "simulation/map_objects.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/settings.h"
#include "core/utilities.h"
#include "events/basic_event.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "events/multi_event.h"
#include "scene/track.h"
#include "simulation/node_group_registry.h"
#include "vehicle/anim_model.h"

namespace map {

// Collects semaphores, switches, crossings and launchers from the node groups and gives each a
// marker vertex for the map. build_objects empties the list and sorts the nodes by type, with the
// manual switch setting choosing between switches and launchers. A switch track without its own
// pair of events is tried as one part of a four-track crossing, which is listed only when
// complete. The objects hold pointers to nodes and events, so forget_model has to drop a model
// that goes away.
std::vector<std::shared_ptr<map_object>> object_list;

gfx::vertex_list marker_vertices()
{
    gfx::vertex_list markers;
    markers.reserve(object_list.size());
    for (auto const &object : object_list) {
        // Empty entries are skipped, so a vertex's index need not match the object's index in the
        // list.
        if (object) {
            markers.push_back(object->marker_vertex());
        }
    }
    return markers;
}

namespace {

gfx::mesh_vertex marker(glm::vec3 const &location, float u, float v)
{
    gfx::mesh_vertex vertex;
    vertex.position = location;
    vertex.texture = {u, v};
    return vertex;
}

constexpr std::string_view semaphore_suffix = "_sem_mem";

void add_semaphore(TMemCell *cell, simulation::node_group const &group)
{
    auto object = std::make_shared<semaphore>();
    // The caller has checked the suffix, without which this subtraction could wrap round:
    // "abc_sem_mem" gives "abc".
    object->name = cell->name.substr(0, cell->name.size() - semaphore_suffix.size());
    object->location = glm::vec3(cell->location);
    object->memcell = cell;
    auto const &base = object->name;
    // Events and models are matched by name prefix within this one group. For base "abc", "abc_s5"
    // is taken, while "abc_sem_x" is left out because "sem" follows the base.
    for (auto *event : group.events) {
        if (event != nullptr && starts_with(event->name, base) &&
            !contains_text(std::string_view(event->name).substr(base.size()), "sem")) {
            object->events.push_back(event);
        }
    }
    for (auto *node : group.nodes) {
        auto *model = dynamic_cast<TAnimModel *>(node);
        if (model != nullptr && starts_with(model->name, base)) {
            object->models.push_back(model);
        }
    }
    object_list.push_back(std::move(object));
}

// The crossings still waiting for some of their four tracks, by base name.
using crossing_table = std::map<std::string, std::shared_ptr<track_switch>>;

void add_crossing_track(TTrack *track, crossing_table &crossings)
{
    auto base = track->name;
    char letter = '\0';
    // The last character names the track's place: "x_a" and "xa1" give bases "x" and "xa" with
    // letters 'a' and '1'. A name of one or two characters stays whole and has no letter, so it
    // fills no place.
    if (base.size() > 2) {
        letter = base.back();
        base.pop_back();
        if (base.back() == '_') {
            base.pop_back();
        }
    }
    auto const &events = simulation::event_registry;
    // An "ac" route event under the base name is what tells a crossing from an ordinary switch
    // track.
    if (events.find_event(base + ":ac") == nullptr && events.find_event(base + "ac") == nullptr) {
        return;
    }
    auto &crossing = crossings[base];
    if (!crossing) {
        crossing = std::make_shared<track_switch>();
        crossing->name = base;
    }
    if (letter >= 'a' && letter <= 'd') {
        crossing->tracks[letter - 'a'] = track;
    }
    // The crossing waits in the table until tracks a to d have all arrived, in whatever order.
    if (std::any_of(crossing->tracks.begin(), crossing->tracks.end(), [](TTrack *t) { return t == nullptr; })) {
        return;
    }
    int index = 0;
    // The position in this list is the route's index, so "bc" fills route_events[2]. One route
    // that cannot be built keeps the crossing off the list.
    for (auto const *route : {"ac", "ad", "bc", "bd"}) {
        if (!build_cross_switch_route(*crossing, base, route, index++)) {
            return;
        }
    }
    glm::dvec3 sum{0.0};
    for (auto const *part : crossing->tracks) {
        sum += part->location;
    }
    // The marker sits at the mean of the four track locations, summed in double and narrowed only
    // at the end.
    crossing->location = glm::vec3(sum / 4.0);
    object_list.push_back(crossing);
    crossings.erase(base);
}

// Lists a plain switch when both its "+" and "-" events exist; otherwise the track is handed on as
// a possible crossing part.
void add_switch(TTrack *track, crossing_table &crossings)
{
    auto *const plus = simulation::event_registry.find_event(track->name + "+");
    auto *const minus = simulation::event_registry.find_event(track->name + "-");
    if (plus == nullptr || minus == nullptr) {
        add_crossing_track(track, crossings);
        return;
    }
    auto object = std::make_shared<track_switch>();
    object->name = track->name;
    object->location = glm::vec3(track->location);
    object->route_events[0] = plus;
    object->route_events[1] = minus;
    object->tracks[0] = track;
    // Only the first track is used: '0' goes with the "+" route and '1' with the "-" route.
    object->route_states[0][0] = '0';
    object->route_states[1][0] = '1';
    object_list.push_back(std::move(object));
}

// Both events must be non-null, which build_objects checks; the first one also lends its name to a
// nameless launcher.
void add_launcher(TEventLauncher *node)
{
    auto object = std::make_shared<launcher>();
    object->name = node->name.empty() ? node->event1->name : node->name;
    object->location = glm::vec3(node->location);
    object->first_event = node->event1;
    object->second_event = node->event2;
    // A first event whose name has none of '-', '+' and ':' makes the launcher simple, which
    // changes its marker.
    object->simple = node->event1->name.find_first_of("-+:") == std::string::npos ? 1 : 0;
    object_list.push_back(std::move(object));
}

// The letter a..d whose last position in the text is strictly the greatest; 'd' when none is.
int route_track(std::string_view remainder)
{
    // Index 3 is the fallback for 'd'. In "a0c1" the 'c' stands after the 'a', so the result is 2.
    int best = 3;
    std::size_t best_position = std::string_view::npos;
    bool unique = false;
    for (int letter = 0; letter < 4; ++letter) {
        auto const position = remainder.rfind(static_cast<char>('a' + letter));
        if (position == std::string_view::npos) {
            continue;
        }
        if (best_position == std::string_view::npos || position > best_position) {
            best = letter;
            best_position = position;
            unique = true;
        } else if (position == best_position) {
            unique = false;
        }
    }
    return unique ? best : 3;
}

} // namespace

// Every state starts as '0', so tracks that no child event mentions keep a defined value.
track_switch::track_switch()
{
    for (auto &states : route_states) {
        states.fill('0');
    }
}

gfx::mesh_vertex semaphore::marker_vertex() const
{
    // Stop is shown only for a velocity command whose first value is 0; a missing cell or another
    // command gets the other marker.
    bool const stop = memcell != nullptr && memcell->IsVelocityCommand() && memcell->value1 == 0.0;
    return stop ? marker(location, 0.2f, 0.4f) : marker(location, 0.0f, 0.2f);
}

gfx::mesh_vertex track_switch::marker_vertex() const { return marker(location, 0.4f, 0.6f); }

gfx::mesh_vertex launcher::marker_vertex() const
{
    return simple == 1 ? marker(location, 0.6f, 0.8f) : marker(location, 0.4f, 0.6f);
}

// Looks up the route's event with a colon and then without, and reads the track states from the
// names of its child events. The index must fit route_events and route_states; the crossing code
// passes 0 to 3.
bool build_cross_switch_route(track_switch &crossing, std::string const &base, std::string const &route, int index)
{
    auto *event = simulation::event_registry.find_event(base + ":" + route);
    if (event == nullptr) {
        event = simulation::event_registry.find_event(base + route);
    }
    auto const *multi = dynamic_cast<multi_event const *>(event);
    // The cast yields null both for a missing event and for one of another type, so one test
    // covers both.
    if (multi == nullptr) {
        return false;
    }
    crossing.route_events[index] = event;
    for (auto const &child : multi->child_names()) {
        if (child.size() < base.size()) {
            continue; // no remainder to read
        }
        std::string_view const remainder = std::string_view(child).substr(base.size());
        // Only remainders of up to four characters are read as a track letter and a state digit.
        if (remainder.size() > 4) {
            continue;
        }
        auto const last_zero = remainder.rfind('0');
        auto const last_one = remainder.rfind('1');
        // npos stands for "absent", below every position
        auto const rank = [](std::size_t position) {
            return position == std::string_view::npos ? -1L : static_cast<long>(position);
        };
        // The later digit wins: "_a1" sets track a to '1' and "c0" sets track c to '0'. With
        // neither digit the ranks tie at -1 and the state is '1'.
        char const state = rank(last_one) >= rank(last_zero) ? '1' : '0';
        crossing.route_states[index][route_track(remainder)] = state;
    }
    return true;
}

// Rebuilds the whole list from every group, so objects of an earlier load do not remain.
void build_objects(simulation::node_group_registry const &groups)
{
    object_list.clear();
    bool const manual_switches = global_settings().map_manualswitchcontrol;
    // The table outlives the loop over groups, so a crossing's tracks may come from different
    // groups; crossings still incomplete at the end are dropped with it.
    crossing_table crossings;
    for (auto const &[handle, group] : groups.all()) {
        for (auto *node : group.nodes) {
            if (auto *cell = dynamic_cast<TMemCell *>(node); cell != nullptr) {
                if (ends_with_sv(cell->name, semaphore_suffix)) {
                    add_semaphore(cell, group);
                }
            } else if (auto *track = dynamic_cast<TTrack *>(node); track != nullptr) {
                if (manual_switches && track->Kind == track_kind::switchtrack) {
                    add_switch(track, crossings);
                }
            } else if (auto *node_launcher = dynamic_cast<TEventLauncher *>(node); node_launcher != nullptr) {
                // Launchers are listed only while manual switch control is off, and only with both
                // events present.
                if (!manual_switches && node_launcher->event1 != nullptr && node_launcher->event2 != nullptr) {
                    add_launcher(node_launcher);
                }
            }
        }
    }
}

// Takes the model out of every semaphore that holds it; the semaphore itself stays listed, even
// with no models left.
void forget_model(TAnimModel const *model)
{
    for (auto const &object : object_list) {
        if (auto *signal = dynamic_cast<semaphore *>(object.get()); signal != nullptr) {
            std::erase(signal->models, model);
        }
    }
}

} // namespace map
