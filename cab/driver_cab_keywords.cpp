// TDriverCab's control, gauge and lamp keywords: the lookup tables, one entry read, the reset and the control-name index.
#include "cab/driver_cab.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "cab/driver_cab_keyword_tables.h"
#include "core/parser.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "vehicle/dynamic_object.h"

namespace {

using cab_keywords::binding_scope;
using cab_keywords::keyword_tables;

// The end whose record takes the extra gauges and lamps; -1, the rear cab's occupied value, is cab 2.
std::size_t end_index(int cab) {
    // Cab 1 maps to 1, cab 2 and negative numbers such as -1 map to 2, and 0 or a number above 2
    // falls to 0, so the result can index a three-record array directly.
    if (cab == 1) {
        return 1;
    }
    return cab == 2 || cab < 0 ? 2 : 0;
}

// The hand is found by name in the cab model and set to rotate. At a scale of 1/60 a value of 15
// comes to 0.25, and at 1/12 a value of 3 comes to the same.
void init_clock_hand(TCabGauge &hand, TModel3d &model, char const *name, float scale) {
    hand.Init(model.FindSubModel(name), nullptr, gauge_animation::rotate, scale, 0.f, 0.f, 0.f, -1.f, -1.f, false);
}

} // namespace

// Tries the gauges that are members of the cab first, then the clock, then the gauges that are
// drawn from an end's record and bound to a value. False means the keyword is in none of them, and
// nothing has been taken from the parser at that point, so the caller can try the keyword
// elsewhere.
bool TDriverCab::ReadControl(cParser &parser, std::string const &keyword, int cab) {
    auto const &tables = keyword_tables::get();
    if (auto const found = tables.member_gauges.find(keyword); found != tables.member_gauges.end()) {
        auto const &entry = found->second;
        TCabGauge &gauge = entry.member(*this, entry.index);
        gauge.Load(parser, occupied_vehicle, 1.0);
        if (entry.lit != nullptr) {
            // The scope can come back empty; the gauge is then loaded but keeps no on-state link.
            if (auto scope = binding_scope::of(*this, end_index(cab), 0, 0)) {
                gauge.AssignOnState(&entry.lit(*scope));
            }
        }
        // Entries of table 'e' are left out of the control names, so HasControl does not report
        // them.
        if (entry.table != 'e') {
            RegisterControlSubmodels(gauge, keyword);
        }
        return true;
    }
    if (keyword == "clock:") {
        TModel3d *model = occupied_vehicle != nullptr ? occupied_vehicle->CabModel : nullptr;
        // The style token is taken before the model is tested, so the parser moves past it even
        // when there is no model or the style is not "analog".
        if (parser.take_string() == "analog" && model != nullptr) {
            init_clock_hand(clock_seconds, *model, "ClockShand", 1.f / 60.f);
            init_clock_hand(clock_minutes, *model, "ClockMhand", 1.f / 60.f);
            init_clock_hand(clock_hours, *model, "ClockHhand", 1.f / 12.f);
        }
        return true;
    }
    auto const found = tables.bound_gauges.find(keyword);
    if (found == tables.bound_gauges.end()) {
        return false;
    }
    auto const &entry = found->second;
    int row = 0;
    int column = 0;
    bool bind = true;
    if (keyword == "eimscreen:") {
        // Row and column stand before the gauge's own data and have to be taken first, in this
        // order.
        row = parser.take_int();
        column = parser.take_int();
        // A cell outside the table leaves the gauge unbound, but it is still loaded below, which
        // keeps the parser in step with the text and avoids an out-of-range index.
        bind = row >= 0 && row < static_cast<int>(induction_motor_table.size()) && column >= 0 &&
               column < static_cast<int>(induction_motor_table[0].size());
    } else if (keyword == "brakes:") {
        // Vehicles are counted from 1 in the text and from 0 in the table. A number outside the
        // range is pulled to the nearest end: 0 and 1 both give row 0, and a column of 7 gives 3.
        row = std::clamp(parser.take_int(), 1, static_cast<int>(train_table.size())) - 1;
        column = std::clamp(parser.take_int(), 0, 3);
    } else if (keyword == "heatingvoltage:") {
        TVehiclePhysics const *source = controlling_mover_ != nullptr ? controlling_mover_ : occupied_mover;
        if (source == nullptr || source->HeatingPowerSource.SourceType != power_source_kind::generator) {
            return true; // taken, with nothing read
        }
    }
    // The gauge is acquired after the heating test above, so an entry dropped there uses up no
    // gauge in the end's record.
    TCabGauge &gauge = ends[end_index(cab)].AcquireGauge(-1);
    // Loading comes before both the binding and the tachograph placement; the latter reads the
    // position of the loaded gauge.
    gauge.Load(parser, occupied_vehicle, entry.factor);
    if (bind) {
        if (auto scope = binding_scope::of(*this, end_index(cab), row, column)) {
            entry.bind(gauge, *scope);
        }
    }
    if (entry.table != 'e') {
        RegisterControlSubmodels(gauge, keyword);
    }
    // a tachograph that the internal data did not place ticks at its meter
    if (keyword.starts_with("tachometer") && tacho_clock_sound && tacho_clock_sound->get_offset() == glm::vec3(0.f)) {
        tacho_clock_sound->offset(gauge.Position());
    }
    return true;
}

// Looks through the cab's own lamps, then the lamps held by an end and bound to a value, then the
// instrument light kinds. As in ReadControl, false means nothing was taken from the parser.
bool TDriverCab::ReadIndicator(cParser &parser, std::string const &keyword, int cab) {
    auto const &tables = keyword_tables::get();
    if (auto const found = tables.member_lamps.find(keyword); found != tables.member_lamps.end()) {
        found->second.member(*this, found->second.index).Load(parser, occupied_vehicle);
        return true;
    }
    if (auto const found = tables.bound_lamps.find(keyword); found != tables.bound_lamps.end()) {
        TCabButton &lamp = ends[end_index(cab)].AcquireButton(-1);
        lamp.Load(parser, occupied_vehicle);
        if (auto scope = binding_scope::of(*this, end_index(cab), 0, 0)) {
            found->second.bind(lamp, *scope);
        }
        return true;
    }
    if (auto const found = tables.instrument_lights.find(keyword); found != tables.instrument_lights.end()) {
        // The keywords of this table share one lamp, so a later entry loads over an earlier one
        // and its kind replaces the kind stored before.
        i_instrumentlight.Load(parser, occupied_vehicle);
        instrument_light_kind = found->second;
        return true;
    }
    return false;
}

// The keyword is compared as it was registered, with its trailing colon;
// InitialiseControlPositions asks for "pantselectedoff_sw:" this way.
bool TDriverCab::HasControl(std::string_view keyword) const {
    return defined_controls.find(keyword) != defined_controls.end();
}

void TDriverCab::RegisterControlSubmodels(TCabGauge const &gauge, std::string const &keyword) {
    // Both the normal and the lit submodel lead back to the same keyword. If two gauges share a
    // submodel, the one registered last gives it its name.
    for (TSubModel const *submodel : {gauge.SubModel, gauge.SubModelOn}) {
        if (submodel != nullptr) {
            control_names[submodel] = keyword;
        }
    }
    // The keyword counts as defined even when neither submodel was found.
    defined_controls.insert(keyword);
}

namespace {

// Output pins of the feedback console; the engine-kind flags of the controlling vehicle move two of them.
int fixed_pin(TCabButton const TDriverCab::*lamp, int train_flags) {
    // Pin 7 belongs to i_conv_ovld on ordinary vehicles and to i_converteroff on those with the
    // ezt flag. One of the two gets -1 each time, so they do not both drive the pin.
    bool const multiple_unit = (train_flags & train_type::ezt) != 0;
    struct pin {
        TCabButton const TDriverCab::*lamp;
        int number;
    };
    static pin const pins[] = {
        {&TDriverCab::i_security_cabsignal, 0}, {&TDriverCab::i_security_aware, 1}, {&TDriverCab::i_resistors, 2},
        {&TDriverCab::i_mainbreaker, 3}, {&TDriverCab::i_motor_ovld, 4}, {&TDriverCab::i_contactors, 5},
        {&TDriverCab::i_slippery, 6}, {&TDriverCab::i_comp_ovld, 8}, {&TDriverCab::i_vent_ovld, 9},
        {&TDriverCab::i_trainheating, 11}, {&TDriverCab::hardware_lamp1, 12}, {&TDriverCab::hardware_lamp2, 13},
    };
    if (lamp == &TDriverCab::i_conv_ovld) {
        return multiple_unit ? -1 : 7;
    }
    if (lamp == &TDriverCab::i_converteroff) {
        return multiple_unit ? 7 : -1;
    }
    if (lamp == &TDriverCab::i_highcurrent) {
        return (train_flags & train_type::et22) != 0 ? -1 : 10;
    }
    for (auto const &entry : pins) {
        if (entry.lamp == lamp) {
            return entry.number;
        }
    }
    // A lamp that is not listed has no pin, which is marked by -1.
    return -1;
}

} // namespace

// The member list is expanded twice with different macros: first to clear the gauges, then to
// rebuild the lamps with their pins. A member added to the list is therefore reset here without
// further code.
void TDriverCab::ResetControls() {
#define ZQ_CAB_GAUGE(member, keyword, table) member.Clear();
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table) \
    for (auto &gauge : member) {                                          \
        gauge.Clear();                                                    \
    }
#include "cab/cab_members.def"
    // With no controlling vehicle the flags are 0, which gives pin 7 to i_conv_ovld and pin 10 to
    // i_highcurrent.
    int const train_flags = controlling_mover_ != nullptr ? controlling_mover_->Type : 0;
#define ZQ_CAB_LAMP(member, keyword) member.Rebuild(fixed_pin(&TDriverCab::member, train_flags));
#define ZQ_CAB_LAMP_NOKEY(member) member.Rebuild(fixed_pin(&TDriverCab::member, train_flags));
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix) \
    for (auto &lamp : member) {                                   \
        lamp.Rebuild(-1);                                         \
    }
#include "cab/cab_members.def"
    i_instrumentlight.Rebuild(-1);
}
