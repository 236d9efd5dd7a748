// The track registry's binding pass: joining the loaded pieces and binding what they name.
#include "scene/track_registry.h"

#include <string>

#include "core/logs.h"
#include "core/settings.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "scene/isolated.h"
#include "scene/rail_profiles.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "vehicle/anim_model.h"

namespace simulation {

// Runs in a fixed order: every piece is bound and joined first, then the passes that work over the
// whole table follow.
void track_table::bind_after_load()
{
    // From the last piece loaded to the first.
    for (auto position = size(); position-- > 0;) {
        if (auto *const piece = at(position)) {
            bind_piece(*piece);
        }
    }
    // Runs only after the loop above, so the neighbour links are already in place when bed
    // materials are passed on.
    if (global_settings().createswitchtrackbeds) {
        for (auto const &piece : sequence()) {
            if (piece && (piece->Kind == track_kind::normal || piece->Kind == track_kind::switchtrack)) {
                piece->InheritBedMaterial(nullptr);
            }
        }
    }
    TIsolated::BindAll();
    init_rail_profiles();
}

void track_table::bind_piece(TTrack &piece)
{
    piece.BindEvents();
    switch (piece.Kind) {
    case track_kind::switchtrack:
        // EventA is raised by ForceRoute for route 0 and EventB for any other. An event is
        // replaced only if one with the matching name exists; otherwise the earlier value stays.
        if (auto *const forced = event_registry.find_event(piece.name + ":forced+")) {
            piece.SwitchExtension->EventA = forced;
        }
        if (auto *const forced = event_registry.find_event(piece.name + ":forced-")) {
            piece.SwitchExtension->EventB = forced;
        }
        break;
    case track_kind::turntable: {
        auto *const model = model_registry.find(piece.name);
        piece.BindTurntable(model, event_registry.find_event(piece.name + ":done"),
                            event_registry.find_event(piece.name + ":joined"));
        // A turntable without its model is not joined here. A switch starts no search at all: its
        // ends are found from neighbouring pieces, through codes 2 to 5 in join_free_end.
        if (model != nullptr) {
            search_start(piece);
            search_end(piece);
        }
        break;
    }
    case track_kind::normal:
        search_start(piece);
        search_end(piece);
        break;
    default:
        break;
    }
    // Has to come after the searches above, since it reads the neighbours they set. AddVehicle
    // then refuses vehicles on the marked piece.
    if (!piece.name.empty() && piece.name.front() == '*' && piece.PreviousTrack == nullptr &&
        piece.NextTrack != nullptr) {
        piece.Subtype |= track_subtype::dead_end;
    }
    if (!piece.FrictionCellName.empty()) {
        piece.FrictionCell = memcell_registry.find(piece.FrictionCellName);
        // A missing cell is only reported; Friction() then falls back to the rail's own value.
        if (piece.FrictionCell == nullptr) {
            report_error("Bad track: " +
                         (piece.name.empty() ? std::string("unnamed track") : "\"" + piece.name + "\"") +
                         " can't find assigned memory cell \"" + piece.FrictionCellName + "\"");
        }
    }
}

// Codes 4 and 5 lie on route 1: the other piece is set to it for the join and stores it.
void track_table::join_free_end(TTrack &piece, glm::dvec3 const &point, join_operation to_start,
                                join_operation to_end)
{
    auto const found = region->find_track_end(point, &piece);
    auto *const other = found.track;
    if (other == nullptr) {
        return;
    }
    auto const on_route_1 = found.code == 4 || found.code == 5;
    if (on_route_1) {
        // The two negative values leave the blade speed and delta as they are.
        other->SetSwitchState(1, -1.f, -1.f);
    }
    // Even codes join to the other piece's start and odd ones to its end. Code 3 uses to_end with
    // flag 0 and stores route 0; code 5 uses to_end with flag 2 and stores route 1; code 1 uses
    // to_end and stores nothing.
    switch (found.code) {
    case 0:
    case 2:
    case 4:
        (piece.*to_start)(other, on_route_1 ? 2 : 0);
        break;
    case 1:
    case 3:
    case 5:
        (piece.*to_end)(other, on_route_1 ? 2 : 0);
        break;
    default:
        return;
    }
    if (found.code >= 2) {
        // The join has to be saved in the route's own slots, because take_route_links overwrites
        // the piece's current links from them at the next state change.
        other->StoreConnections(on_route_1 ? 1 : 0);
    }
}

void track_table::search_start(TTrack &piece)
{
    // An end that already has a neighbour is skipped, so a join made earlier is not replaced.
    if (piece.PreviousTrack != nullptr || !piece.Segment || region == nullptr) {
        return;
    }
    join_free_end(piece, piece.Segment->StartPoint, &TTrack::JoinStartToStart, &TTrack::JoinStartToEnd);
}

void track_table::search_end(TTrack &piece)
{
    if (piece.NextTrack != nullptr || !piece.Segment || region == nullptr) {
        return;
    }
    join_free_end(piece, piece.Segment->EndPoint, &TTrack::JoinEndToStart, &TTrack::JoinEndToEnd);
}

} // namespace simulation
