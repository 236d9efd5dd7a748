// The overhead-wire network: binding sources, joining span ends, spreading power and the pantograph voltage.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/number_text.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "scene/world_region.h"
#include "simulation/registries.h"

namespace simulation {

traction_table traction_registry;
power_source_table power_source_registry;

} // namespace simulation

namespace {

constexpr double joint_tolerance = 0.025;

// The test is a box, not a sphere: points 0.02 apart on all three axes still match, though their
// distance is about 0.035.
bool near_point(glm::dvec3 const &a, glm::dvec3 const &b)
{
    return std::abs(a.x - b.x) < joint_tolerance && std::abs(a.y - b.y) < joint_tolerance &&
           std::abs(a.z - b.z) < joint_tolerance;
}

bool names_nothing(std::string const &name) { return name == "*" || name == "none"; }

// Must run before power is spread, because it sets the zero end resistances that mark a directly
// fed span.
void bind_source(TTraction &span)
{
    auto *source = simulation::power_source_registry.find(span.SourceName);
    if (source == nullptr) {
        // Checked only after the lookup failed, so a source registered under one of these names
        // would still be bound.
        if (names_nothing(span.SourceName)) {
            return;
        }
        report_error("Bad scenario: traction piece connected to nonexistent power source \"" + span.SourceName + "\"",
                     log_types::generic);
        scene::node_header header;
        header.name = span.SourceName;
        auto created = std::make_unique<TTractionPowerSource>(header);
        created->SetRatings(span.WireVoltage, span.CurrentLimit);
        // The plain pointer is taken before the move below empties the unique_ptr. The table then
        // owns the source, and spans only refer to it.
        source = created.get();
        simulation::power_source_registry.insert(std::move(created), span.SourceName);
    }
    // A section marker sets no end sources here. Such a span gets its power when SpreadPower
    // reaches it from a fed span.
    if (source->IsSection) {
        span.SectionSource = source;
        return;
    }
    // the span that made the source is fed by it like every later one
    span.EndSources = {source, source};
    span.FeedingSource = source;
    span.EndResistance = {0.f, 0.f};
}

void join_end(TTraction &span, int end)
{
    // A joint is written into both spans at once, so the partner's own turn finds its end taken
    // and stops here.
    if (span.Neighbours[end] != nullptr || simulation::region == nullptr) {
        return;
    }
    auto const point = end == 0 ? span.Point1 : span.Point2;
    auto const found = simulation::region->find_traction_end(point, &span);
    if (found.traction == nullptr) {
        return;
    }
    span.Neighbours[end] = found.traction;
    // Records which end of the other span touches this one. If Point2 of A meets Point1 of B,
    // A.NeighbourEnds[1] is 0 and B.NeighbourEnds[0] is 1, which lets SpreadPower walk spans laid
    // in opposite directions.
    span.NeighbourEnds[end] = found.end;
    found.traction->Neighbours[found.end] = &span;
    found.traction->NeighbourEnds[found.end] = end;
    // Differing sections are only reported; the joint stays in place.
    if (span.SectionSource != nullptr && found.traction->SectionSource != nullptr &&
        span.SectionSource != found.traction->SectionSource) {
        report_error("Bad scenario: faulty traction power connection at location " + format_location(point),
                     log_types::generic);
    }
}

void link_parallel(TTraction &span)
{
    if (span.ParallelName.empty() || names_nothing(span.ParallelName) || span.Parallel != nullptr) {
        return;
    }
    if (auto *other = simulation::traction_registry.find(span.ParallelName); other != nullptr) {
        // Parallel spans form a ring. If B names A, they point at each other; if C then names A, C
        // takes over A's link to B and A points to C, giving A, C, B and back to A.
        span.Parallel = other->Parallel != nullptr ? other->Parallel : other;
        other->Parallel = &span;
    }
    if (span.Parallel == nullptr) {
        report_error("Missed overhead: " + span.ParallelName, log_types::generic);
    }
}

// True when the span took power at its free end.
bool feed_free_end(TTraction &span)
{
    if (simulation::region == nullptr) {
        return false;
    }
    // The caller drops spans with no neighbour at all, so if end 0 is free, end 1 is the joined
    // one.
    int const joined = span.Neighbours[0] != nullptr ? 0 : 1;
    auto const point = joined == 0 ? span.Point2 : span.Point1;
    auto const found = simulation::region->find_feeding_span(point, &span, joined);
    if (found.traction == nullptr) {
        return false;
    }
    // The source and resistance found at the other span's end enter at this span's free end and
    // travel on through the joined end.
    span.SpreadPower(joined, found.traction->EndResistance[found.end], found.traction->EndSources[found.end]);
    return true;
}

} // namespace

// A joined end never matches, however near the point is. If both free ends match, Point1 wins.
int TTraction::FreeEndAt(glm::dvec3 const &point) const
{
    if (Neighbours[0] == nullptr && near_point(Point1, point)) {
        return 0;
    }
    if (Neighbours[1] == nullptr && near_point(Point2, point)) {
        return 1;
    }
    return -1;
}

void TTraction::SpreadPower(int end, double resistance, TTractionPowerSource *source)
{
    if (end == -1) {
        // A directly fed span counts half its own resistance towards each side: 60 m at 0.000075
        // per metre start the walk with 0.00225.
        resistance = glm::length(Span) * ResistancePerMetre * 0.5;
        if (EndResistance[0] == 0.f) {
            SpreadPower(0, resistance, nullptr);
        }
        if (EndResistance[1] != 0.f) {
            return;
        }
        // End 0 was handled by the recursive call; end 1 goes on through the code below. The null
        // source makes it use the one already bound to the span.
        end = 1;
        source = nullptr;
    }
    auto const far_end = 1 - end;
    if (source != nullptr) {
        EndSources[far_end] = source;
        // the free end's pantographs need the resistance to that source too
        EndResistance[far_end] = static_cast<float>(resistance);
    }
    else {
        source = EndSources[far_end];
    }
    FeedState = 4;
    auto *next = Neighbours[end];
    auto entry = NeighbourEnds[end];
    // The walk stops at the end of the chain or where the entry end already has a source. That
    // also ends it on a closed loop, since each step fills one empty end.
    while (next != nullptr && next->EndSources[entry] == nullptr) {
        if (next->FeedState != 4) {
            // Entry through Point1 sets bit 1 and through Point2 bit 2, so a span reached from
            // both sides shows 3. A span with its own source becomes 4.
            next->FeedState = next->FeedingSource != nullptr ? 4 : (next->FeedState | (entry == 0 ? 1 : 2));
        }
        next->EndSources[entry] = source;
        // Stored before this span's own resistance is added, so the value holds at the entry end.
        // Starting with 0.00225, a 60 m span at 0.000075 per metre records 0.00225 and the next
        // one 0.00675.
        next->EndResistance[entry] = static_cast<float>(resistance);
        resistance += glm::length(next->Span) * next->ResistancePerMetre;
        auto const exit = 1 - entry;
        auto *const following = next->Neighbours[exit];
        entry = next->NeighbourEnds[exit];
        next = following;
    }
}

double TTraction::PantographVoltage(double voltage, double current)
{
    // With neither a section nor a source of its own, the span delivers its nominal voltage
    // whatever the load.
    if (SectionSource == nullptr && FeedingSource == nullptr) {
        return WireVoltage;
    }
    // The vehicle is treated as a resistor: 3000 V at 600 A is 5 ohms. A vehicle drawing nothing
    // counts as 10000 ohms, which avoids dividing by zero.
    auto const load = current != 0.0 ? voltage / current : 10000.0;
    if (!std::isfinite(load)) {
        return 0.0;
    }
    if (FeedingSource != nullptr) {
        // LoadCurrent also adds the load to the source's demand for the next step, so calling this
        // function twice in one step counts the vehicle twice.
        return load == 0.0 ? 0.0 : FeedingSource->LoadCurrent(load) * load;
    }
    auto *const s0 = EndSources[0];
    auto *const s1 = EndSources[1];
    if ((s0 != nullptr && s0->tripped()) || (s1 != nullptr && s1->tripped())) {
        return 0.0;
    }
    double const r0 = EndResistance[0];
    double const r1 = EndResistance[1];
    if (s0 != nullptr && s1 != nullptr && r0 > 0.0 && r1 > 0.0) {
        // Each argument is the resistance one source sees when both feed the same load. With r0 =
        // 1, r1 = 3 and a load of 6 they are 9 and 27, so the nearer source carries more. Both
        // resistances must be above 0 because each is a divisor.
        return (s0->LoadCurrent(r0 * load / r1 + r0 + load) + s1->LoadCurrent(r1 * load / r0 + r1 + load)) * load;
    }
    // Fed from one side, wire and load are in series. The default of -1 marks an end no source has
    // reached and fails this test.
    if (s0 != nullptr && r0 >= 0.0) {
        return s0->LoadCurrent(r0 + load) * load;
    }
    if (s1 != nullptr && r1 >= 0.0) {
        return s1->LoadCurrent(r1 + load) * load;
    }
    return 0.0;
}

namespace simulation {

void traction_table::connect_after_load()
{
    for (auto const &span : *this) {
        if (span) {
            bind_source(*span);
        }
    }
    // All joints must exist before the first SpreadPower call, which follows Neighbours. The
    // decrement inside the condition lets the unsigned index reach 0 without wrapping around.
    for (auto position = size(); position-- > 0;) {
        if (auto *span = at(position)) {
            join_end(*span, 0);
            join_end(*span, 1);
        }
    }
    std::vector<bool> end_span(size(), false);
    for (std::size_t position = 0; position < size(); ++position) {
        auto *span = at(position);
        if (span == nullptr) {
            continue;
        }
        end_span[position] = span->Neighbours[0] == nullptr || span->Neighbours[1] == nullptr;
        // Exactly 0 is set by bind_source for directly fed spans. They spread their power here and
        // need no feeding through a free end.
        if (span->EndResistance[0] == 0.f) {
            span->SpreadPower(-1, 0.0, nullptr);
            end_span[position] = false;
        }
    }
    std::vector<TTraction *> end_spans;
    for (std::size_t position = 0; position < size(); ++position) {
        if (auto *span = at(position)) {
            link_parallel(*span);
            if (end_span[position]) {
                end_spans.push_back(span);
            }
        }
    }
    // Each pass feeds at least one span or ends, so the loop is bounded by the list's length.
    for (bool linked = true; linked && !end_spans.empty();) {
        linked = false;
        std::vector<TTraction *> remaining;
        for (auto *span : end_spans) {
            // A span joined at neither end has no chain to pass power into, so it leaves the list.
            if (span->Neighbours[0] == nullptr && span->Neighbours[1] == nullptr) {
                continue;
            }
            if (feed_free_end(*span)) {
                linked = true;
            }
            else {
                // Kept for another pass, because a span fed later may bring power to the place
                // this one looks at.
                remaining.push_back(span);
            }
        }
        end_spans = std::move(remaining);
    }
}

} // namespace simulation
