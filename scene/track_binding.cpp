// Joining track pieces: event binding, free ends, the four joins, route slots and bed-material inheritance.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/logs.h"
#include "core/settings.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "scene/track.h"

namespace {

// Links track pieces into a network and binds their events. FreeEndAt tells which end of a piece
// lies at a point, within 0.02 on each axis, the four Join methods set the links on both pieces,
// and StoreConnections copies those links into a route slot of a switch or cross. On a switch the
// current state decides which route Segment and the links describe, so the order of state changes
// and link accesses matters. InheritBedMaterial walks the links, so it finds a neighbour's
// material only after the pieces are joined.
bool ends_meet(glm::dvec3 const &a, glm::dvec3 const &b)
{
    return std::fabs(a.x - b.x) <= 0.02 && std::fabs(a.y - b.y) <= 0.02 && std::fabs(a.z - b.z) <= 0.02;
}

std::string quoted_name(TTrack const &piece)
{
    return piece.name.empty() ? std::string("unnamed track") : "\"" + piece.name + "\"";
}

// True also covers pairs that need no blend, where either piece is hidden or not of the normal
// kind. The sizes are compared exactly, so even a tiny difference counts as a mismatch.
bool beds_match(TTrack const &a, TTrack const &b)
{
    if (!(a.visible && b.visible && a.Kind == track_kind::normal && b.Kind == track_kind::normal)) {
        return true;
    }
    return a.Gauge == b.Gauge && a.BedHeight == b.BedHeight && a.BedWidth == b.BedWidth && a.BedSlope == b.BedSlope;
}

// The piece whose end point lies on the other's start blends its mesh into the other's bed.
void mark_bed_joint(TTrack &end_owner, TTrack const &start_owner)
{
    if (!beds_match(end_owner, start_owner)) {
        end_owner.ShapeFlags |= 2;
    }
}

// Shared by all pieces and raised before each walk, so the first walk is number 1 and differs from
// the initial stamp of 0.
std::int32_t bed_walk_counter = 0;

} // namespace

bool TTrack::BindEvents()
{
    struct named_list {
        std::string_view keyword;
        event_list *list;
    };
    named_list const lists[] = {{"event0", &Event0}, {"eventall0", &EventAll0}, {"event1", &Event1},
                                {"eventall1", &EventAll1}, {"event2", &Event2}, {"eventall2", &EventAll2}};
    bool complete = true;
    for (auto const &[keyword, list] : lists) {
        for (auto &entry : *list) {
            if (entry.name.empty()) {
                continue; // bound when it was added
            }
            entry.event = simulation::event_registry.find_event(entry.name);
            if (entry.event != nullptr) {
                HasEvents = true;
            }
            else {
                // The loop goes on after a miss, so one call reports all the missing events of the
                // piece.
                report_error("Bad track: " + quoted_name(*this) + " can't find assigned event \"" + entry.name + "\"");
                complete = false;
            }
        }
    }
    if ((global_settings().hiddenevents & 1) != 0 && !name.empty() &&
        simulation::event_registry.has_qualified_names()) {
        // one buffer for the six "name:keyword" look-ups of every piece, on the stack for the usual
        // name lengths: the look-up takes a view, and most keys are longer than a string holds in place
        constexpr std::size_t longest_keyword = std::string_view("eventall0").size();
        std::array<char, 96> local;
        std::string spilled;
        char *key = local.data();
        // Names of up to 86 characters fit the local buffer, as 86 + 1 + 9 = 96. A longer name
        // uses the string, which has to live as long as key points into it.
        if (name.size() + 1 + longest_keyword > local.size()) {
            spilled.resize(name.size() + 1 + longest_keyword);
            key = spilled.data();
        }
        std::memcpy(key, name.data(), name.size());
        key[name.size()] = ':';
        auto const stem = name.size() + 1;
        for (auto const &[keyword, list] : lists) {
            std::memcpy(key + stem, keyword.data(), keyword.size());
            // The view ends with the current keyword, so leftovers of a longer one are not read:
            // after eventall0 the buffer holds event1ll0, but the view stops at event1.
            auto const full = std::string_view(key, stem + keyword.size());
            if (auto *const event = simulation::event_registry.find_event(full)) {
                // The empty name makes the loop over named entries skip this one. A hidden event
                // that does not exist is no error and leaves the result unchanged.
                list->push_back({std::string(), event});
                HasEvents = true;
            }
        }
    }
    return complete;
}

// Returns 0 or 1 for the start or end of a normal piece, 2 + 2 * route or 3 + 2 * route for those
// of a switch or cross route, and -1 when nothing fits. The end of route 1 is therefore 5. Other
// kinds answer -1.
int TTrack::FreeEndAt(glm::dvec3 const &point)
{
    switch (Kind) {
    case track_kind::normal:
        if (!Segment) {
            return -1;
        }
        if (PreviousTrack == nullptr && ends_meet(Segment->StartPoint, point)) {
            return 0;
        }
        if (NextTrack == nullptr && ends_meet(Segment->EndPoint, point)) {
            return 1;
        }
        return -1;
    case track_kind::switchtrack: {
        int const remembered = SwitchExtension->State;
        int code = -1;
        for (int route = 0; route < 2 && code < 0; ++route) {
            // Setting the state makes Segment and the two links describe the route under test, so
            // it has to come before the checks.
            SetSwitchState(route, -1.f, -1.f);
            if (PreviousTrack == nullptr && ends_meet(Segment->StartPoint, point)) {
                code = 2 + 2 * route;
            }
            else if (NextTrack == nullptr && ends_meet(Segment->EndPoint, point)) {
                code = 3 + 2 * route;
            }
        }
        // Restores the state found on entry; otherwise the search would leave the switch on the
        // last route tested.
        SetSwitchState(remembered, -1.f, -1.f);
        return code;
    }
    case track_kind::cross:
        for (int route = 0; route < 2; ++route) {
            auto const &segment = *SwitchExtension->Segments[route];
            if (ends_meet(segment.StartPoint, point)) {
                return 2 + 2 * route;
            }
            if (ends_meet(segment.EndPoint, point)) {
                return 3 + 2 * route;
            }
        }
        return -1;
    default:
        return -1;
    }
}

bool TTrack::StoreConnections(int route)
{
    if (!SwitchExtension) {
        report_error("Cannot set connections");
        return false;
    }
    auto &extension = *SwitchExtension;
    int const slot = route != 0 ? 1 : 0;
    extension.NextTracks[slot] = NextTrack;
    extension.PreviousTracks[slot] = PreviousTrack;
    extension.NextConnections[slot] = NextConnection;
    extension.PreviousConnections[slot] = PreviousConnection;
    if (Kind == track_kind::switchtrack) {
        // Both routes share the switch's start.
        extension.PreviousTracks[1 - slot] = PreviousTrack;
        extension.PreviousConnections[1 - slot] = PreviousConnection;
    }
    // Must follow the copies, because a state change replaces the working links they read. Storing
    // route 1 thus ends with state 0.
    if (slot != 0) {
        SetSwitchState(0, -1.f, -1.f);
    }
    return true;
}

void TTrack::JoinStartToStart(TTrack *other, int flags)
{
    if (other == nullptr) {
        return;
    }
    PreviousTrack = other;
    // The low bit of a connection tells which end of the neighbour is met, 0 for its start and 1
    // for its end. The bit of value 2 is passed on from flags unless the neighbour is a switch.
    PreviousConnection = other->Kind != track_kind::switchtrack ? (flags & 2) : 0;
    other->PreviousTrack = this;
    other->PreviousConnection = 0;
}

void TTrack::JoinStartToEnd(TTrack *other, int flags)
{
    if (other == nullptr) {
        return;
    }
    PreviousTrack = other;
    // With flags 2 this stores 3, the passed bit plus 1 for the other's end. The other piece
    // stores 0, since it meets this one's start.
    PreviousConnection = flags | 1;
    other->NextTrack = this;
    other->NextConnection = 0;
    mark_bed_joint(*other, *this);
}

void TTrack::JoinEndToStart(TTrack *other, int flags)
{
    if (other == nullptr) {
        return;
    }
    NextTrack = other;
    NextConnection = other->Kind != track_kind::switchtrack ? (flags & 2) : 0;
    other->PreviousTrack = this;
    other->PreviousConnection = 1;
    // Only the two joins of an end to a start mark the bed, and the mark goes to the piece that
    // brings its end.
    mark_bed_joint(*this, *other);
}

void TTrack::JoinEndToEnd(TTrack *other, int flags)
{
    if (other == nullptr) {
        return;
    }
    NextTrack = other;
    NextConnection = flags | 1;
    other->NextTrack = this;
    // Both sides hold a nonzero NextConnection, so Neighbour flips the direction of travel
    // whichever piece is left.
    other->NextConnection = 1;
}

material_ref TTrack::InheritBedMaterial(TTrack *asking)
{
    // Each top-level call is one walk: a piece met again answers without asking further, so a
    // ring of switches and plain pieces ends.
    return inherit_bed_material(asking, ++bed_walk_counter);
}

// On a switch, SecondaryMaterial is the rail material of route 1, so the bed has a field of its
// own. The reference lets the walk store what it finds.
material_ref &TTrack::bed_material_field()
{
    return Kind == track_kind::switchtrack && SwitchExtension ? SwitchExtension->TrackbedMaterial : SecondaryMaterial;
}

material_ref TTrack::inherit_bed_material(TTrack *asking, std::int32_t walk)
{
    if (!is_rail()) {
        return 0;
    }
    auto &field = bed_material_field();
    if (field != 0 || BedVisitStamp == walk) {
        return field;
    }
    // Stamped before the neighbours are asked, so a ring that leads back here gets the field as it
    // stands, still 0, and does not recurse again.
    BedVisitStamp = walk;
    TTrack *candidates[2] = {nullptr, nullptr};
    if (Kind == track_kind::normal) {
        // A normal piece asks further only when a switch is next to it, which keeps the walk from
        // running along whole lines of plain track.
        bool const next_to_switch = (PreviousTrack != nullptr && PreviousTrack->Kind == track_kind::switchtrack) ||
                                    (NextTrack != nullptr && NextTrack->Kind == track_kind::switchtrack);
        if (next_to_switch) {
            candidates[0] = PreviousTrack;
            candidates[1] = NextTrack;
        }
    }
    else if (Kind == track_kind::switchtrack && SwitchExtension) {
        candidates[0] = SwitchExtension->PreviousTracks[0];
        candidates[1] = SwitchExtension->NextTracks[0];
    }
    for (auto *candidate : candidates) {
        if (candidate == nullptr || candidate == asking) {
            continue;
        }
        // Each piece on the way keeps the answer, so a later walk stops at the first of them. A
        // result of 0 moves on to the second candidate.
        field = candidate->inherit_bed_material(this, walk);
        if (field != 0) {
            break;
        }
    }
    return field;
}
