// event_condition: the tests that gate a multiple or value-update event (a random draw, track occupancy, cell comparisons).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "events/event_types.h"

class cParser;
class TTrack;
struct event_target;

class event_condition {
public:
    // The words after "condition" (which may still be the current token), up to a tail keyword
    // (left as the parser's current token) or the end of input.
    void deserialize(cParser &input);
    // Binds the tracks named by the owning event's targets; any name without a track drops the
    // track tests. `cells` must point at the owning event's bound target list.
    void bind_tracks();
    // True when the condition holds; one "Test: " log line per test made.
    bool test() const;
    // Nothing when there are no tests, else "condition " and the tests, each word with a blank.
    void export_as_text(std::ostream &stream) const;

    // Bits: 1 text, 2 value 1, 4 value 2, 8 tracks occupied, 16 tracks free, 32 random draw.
    std::uint32_t flags = 0;
    float probability = 0.f;
    double value1 = 0.0;
    double value2 = 0.0;
    std::string text; // case kept
    comparison_kind value1_comparison = cmp_equal;
    comparison_kind value2_comparison = cmp_equal;
    comparison_kind text_comparison = cmp_equal;
    std::int32_t mode = 0; // 0 all, 1 any, 2 none
    std::vector<event_target> const *cells = nullptr; // the owning event's targets, not owned
    std::vector<TTrack *> tracks;

private:
    // One operand of "memcompare" ("*" or the value) or "memcompareex" ("*" or a comparison
    // word and the value); a value sets its bit.
    void read_operand(cParser &input, bool with_comparison, std::uint32_t bit, comparison_kind *comparison);
    bool test_random_draw() const;
    bool test_tracks_occupied() const;
    bool test_tracks_free() const;
    bool test_cells() const;
};
