// The track registry: the name-indexed table of track pieces and the pass that joins them after loading.
#pragma once

#include <glm/vec3.hpp>

#include "scene/named_registry.h"
#include "scene/track.h"

namespace simulation {

class track_table : public named_registry<TTrack> {
public:
    // Joins the loaded pieces into a graph and binds their events, cells, circuits and profiles.
    void bind_after_load();
    // Reports every named, occupied piece to the external program (type 8).
    void report_occupied() const;

private:
    void bind_piece(TTrack &piece);
    void search_start(TTrack &piece);
    void search_end(TTrack &piece);
    using join_operation = void (TTrack::*)(TTrack *other, int flags);
    void join_free_end(TTrack &piece, glm::dvec3 const &point, join_operation to_start, join_operation to_end);
};

} // namespace simulation
