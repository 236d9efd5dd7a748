// The cab's keyword tables, built once from cab/cab_members.def.
#include "cab/driver_cab_keyword_tables.h"

#include <string>
#include <utility>

#include "cab/driver_cab.h"
#include "physics/vehicle_physics.h"

namespace cab_keywords {

// The scope holds references, so it must not outlive the cab or its movers. The end index isn't
// checked here; the caller has to pass a valid one.
std::optional<binding_scope> binding_scope::of(TDriverCab &cab, std::size_t end, int row, int column) {
    TVehiclePhysics *occupied = cab.occupied_mover;
    if (occupied == nullptr) {
        return std::nullopt;
    }
    TVehiclePhysics *controlling = cab.controlling_mover_ != nullptr ? cab.controlling_mover_ : occupied;
    // The fallbacks form a chain, so this line must follow the one above: a cab with only an
    // occupied mover gets that same mover three times.
    TVehiclePhysics *unit = cab.unit_mover != nullptr ? cab.unit_mover : controlling;
    // The values follow the field order of binding_scope, and ZQ_SCOPE_NAMES unpacks them in that
    // order too. A new field has to be added in all three places.
    return binding_scope{cab, cab.ends[end], *occupied, *controlling, *unit, row, column};
}

namespace {

// The gauge reads the bound value by its type.
void assign_source(TCabGauge &gauge, bool &value) { gauge.AssignBool(&value); }
// The parameters are non-const references, so a source must be a real variable of exactly the
// overload's type; a computed value or a float meant for the double overload won't compile.
void assign_source(TCabGauge &gauge, int &value) { gauge.AssignInt(&value); }
void assign_source(TCabGauge &gauge, float &value) { gauge.AssignFloat(&value); }
void assign_source(TCabGauge &gauge, double &value) { gauge.AssignDouble(&value); }
// An entry without a value yet still gets its keyword, but the gauge is left without a source.
void assign_source(TCabGauge &, no_value &) {}
void assign_source(TCabButton &lamp, bool &value) { lamp.AssignBool(&value); }
void assign_source(TCabButton &, no_value &) {}

// Entries with an empty keyword are dropped. emplace keeps what is already there, so of two
// entries with equal keywords the first in the list wins.
template <typename Value>
void add(keyword_map<Value> &map, std::string keyword, Value value) {
    if (!keyword.empty()) {
        map.emplace(std::move(keyword), value);
    }
}

// Each macro below turns one kind of list entry into add calls, and including the list then runs
// them in the order it is written.
keyword_tables build() {
    keyword_tables t;
    // the names a source expression of the keyword list may use
#define ZQ_SCOPE_NAMES(scope) [[maybe_unused]] auto &[cab, end, occupied, controlling, unit, row, column, nothing] = scope
#define ZQ_GAUGE_MEMBER(member) [](TDriverCab &c, std::size_t) -> TCabGauge & { return c.member; }
// The lambdas capture nothing, which lets them convert to the plain function pointers in the
// tables; the element index is therefore stored in the entry and passed in at the call.
#define ZQ_GAUGE_ELEMENT(member) [](TDriverCab &c, std::size_t i) -> TCabGauge & { return c.member[i]; }
#define ZQ_LIT_FLAG(flag) [](binding_scope &s) -> bool & { ZQ_SCOPE_NAMES(s); return flag; }
// The table letter is turned into a string and its first character taken, so an argument of a is
// stored as 'a'.
#define ZQ_CAB_GAUGE(member, keyword, table) \
    add(t.member_gauges, keyword, member_gauge{ZQ_GAUGE_MEMBER(member), 0, #table[0], nullptr});
// Keyword numbers start at first, element indexes at 0. With count 3 and first 1, the keywords
// numbered 1, 2 and 3 lead to elements 0, 1 and 2.
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table)                                      \
    for (std::size_t i = 0; i < count; ++i) {                                                                 \
        add(t.member_gauges, prefix + std::to_string(first + i) + suffix,                                    \
            member_gauge{ZQ_GAUGE_ELEMENT(member), i, #table[0], nullptr});                                   \
    }
// Gauges with a flag go in table b; the plain member macros leave the flag pointer null.
#define ZQ_CAB_GAUGE_LIT(member, keyword, flag) \
    add(t.member_gauges, keyword, member_gauge{ZQ_GAUGE_MEMBER(member), 0, 'b', ZQ_LIT_FLAG(flag)});
#define ZQ_CAB_GAUGE_ARRAY_LIT(member, count, first, prefix, suffix, flag)                                   \
    for (std::size_t i = 0; i < count; ++i) {                                                                 \
        add(t.member_gauges, prefix + std::to_string(first + i) + suffix,                                    \
            member_gauge{ZQ_GAUGE_ELEMENT(member), i, 'b', ZQ_LIT_FLAG(flag)});                               \
    }
// The source expression sits inside the lambda, so it is evaluated when bind is called and not
// while the table is built. That is how one table serves every cab, end, row and column.
#define ZQ_CAB_BOUND_GAUGE(keyword, table, factor, source)                                                    \
    add(t.bound_gauges, keyword, bound_gauge{#table[0], factor, [](TCabGauge &g, binding_scope &s) {          \
        ZQ_SCOPE_NAMES(s);                                                                                    \
        assign_source(g, source);                                                                             \
    }});
#define ZQ_CAB_LAMP(member, keyword) \
    add(t.member_lamps, keyword, member_lamp{[](TDriverCab &c, std::size_t) -> TCabButton & { return c.member; }, 0});
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix)                                               \
    for (std::size_t i = 0; i < count; ++i) {                                                                 \
        add(t.member_lamps, prefix + std::to_string(first + i) + suffix,                                     \
            member_lamp{[](TDriverCab &c, std::size_t n) -> TCabButton & { return c.member[n]; }, i});       \
    }
// Lamps have overloads for bool and no_value only, so a numeric source is refused at compile time.
#define ZQ_CAB_BOUND_LAMP(keyword, source)                                                                    \
    add(t.bound_lamps, keyword, bound_lamp{[](TCabButton &b, binding_scope &s) {                              \
        ZQ_SCOPE_NAMES(s);                                                                                    \
        assign_source(b, source);                                                                             \
    }});
#include "cab/cab_members.def"
#undef ZQ_SCOPE_NAMES
#undef ZQ_GAUGE_MEMBER
#undef ZQ_GAUGE_ELEMENT
#undef ZQ_LIT_FLAG
    // The kind is the keyword's position in this list, from 0 to 4, so reordering or inserting in
    // the middle changes the stored numbers.
    int kind = 0;
    for (char const *keyword : {"i-instrumentlight:", "i-instrumentlight_m:", "i-instrumentlight_c:",
             "i-instrumentlight_a:", "i-instrumentlight_l:"}) {
        add(t.instrument_lights, keyword, kind++);
    }
    return t;
}

} // namespace

keyword_tables const &keyword_tables::get() {
    // Built on the first call, once even if threads race for it, and kept until the program ends,
    // so callers may hold on to the reference.
    static keyword_tables const tables = build();
    return tables;
}

} // namespace cab_keywords
