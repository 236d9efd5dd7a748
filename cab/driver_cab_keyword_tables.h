// The cab's keyword tables, built once from the keyword list: which member or bound value each entry fills.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "scene/named_registry.h"

class TCab;
class TCabButton;
class TCabGauge;
class TDriverCab;
class TVehiclePhysics;

namespace cab_keywords {

// The value of an entry that no vehicle or cab field holds yet.
struct no_value {};

// What a source expression of the keyword list names.
struct binding_scope {
    TDriverCab &cab;
    TCab &end;
    TVehiclePhysics &occupied;
    TVehiclePhysics &controlling;
    TVehiclePhysics &unit;
    int row;
    int column;
    no_value nothing{};

    // Empty for a cab without a vehicle; a missing controlling or unit mover stands for the occupied one.
    static std::optional<binding_scope> of(TDriverCab &cab, std::size_t end, int row, int column);
};

struct member_gauge {
    TCabGauge &(*member)(TDriverCab &, std::size_t);
    std::size_t index = 0;
    char table = 'a';                               // a, b or e
    bool &(*lit)(binding_scope &) = nullptr;        // table b: the flag that lights it
};

struct bound_gauge {
    char table = 'c'; // c, d, e, or r for a special entry that enters the control-name index
    double factor = 1.0;
    void (*bind)(TCabGauge &, binding_scope &) = nullptr;
};

struct member_lamp {
    TCabButton &(*member)(TDriverCab &, std::size_t);
    std::size_t index = 0;
};

struct bound_lamp {
    void (*bind)(TCabButton &, binding_scope &) = nullptr;
};

template <typename Value>
using keyword_map = std::unordered_map<std::string, Value, simulation::name_hash, simulation::name_equal>;

struct keyword_tables {
    keyword_map<member_gauge> member_gauges; // tables A and B and the members of table E
    keyword_map<bound_gauge> bound_gauges;   // tables C, D and E
    keyword_map<member_lamp> member_lamps;   // lamp table A
    keyword_map<bound_lamp> bound_lamps;     // lamp table B
    keyword_map<int> instrument_lights;      // keyword to instrument-light kind

    static keyword_tables const &get();
};

} // namespace cab_keywords
