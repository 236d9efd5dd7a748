// TDynamicObject's render preparation: the shared model's state parts set for one vehicle before it is drawn.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/vec4.hpp>

#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "resources/submodel.h"

namespace {

// The parts are set under 50 m.
constexpr double parts_squared = 2500.0;
constexpr double degrees_per_radian = 57.29577951308232;
// The section colour while it is dark or outshone by daylight.
constexpr glm::vec4 unlit_section{0.9411765f, 0.9411765f, 0.9411765f, 1.f};

// Bits of the coupling word that the parts show.
constexpr int coupler_bit = 1;
constexpr int brake_hose_bit = 2;
constexpr int control_bit = 4;
constexpr int passenger_cable_bit = 0x10;
constexpr int main_hose_bit = 0x20;

// HoseVisuals of one end and hose: the coupled part and its "r" part.
std::size_t hose_part(int end, int hose) { return static_cast<std::size_t>(4 * hose + end); }
// Each hose has four slots in a row: two coupled parts, then two "r" parts. Hose 1 at end 1 uses
// slots 5 and 7.
std::size_t hose_r_part(int end, int hose) { return static_cast<std::size_t>(4 * hose + 2 + end); }

// The part's "_xon" state where it has one, else its "_on" state.
int lamp_state(TThreeStatePart const &part, bool second_state)
{
    return second_state && part.SubmodelXOn != nullptr ? TThreeStatePart::xon : TThreeStatePart::on;
}

} // namespace

// Tells which parts the model has for a hose: 0 none, 1 the coupled part, 2 the "r" part, 3 both.
// A null vehicle or an index outside 0..1 also gives 0, so the caller can pass a missing
// neighbour.
int TDynamicObject::HoseClass(TDynamicObject const *vehicle, int end, int hose)
{
    if (vehicle == nullptr || end < 0 || end > 1 || hose < 0 || hose > 1) {
        return 0;
    }
    int const s = vehicle->HoseVisuals[hose_part(end, hose)].StateCount();
    int const r = vehicle->HoseVisuals[hose_r_part(end, hose)].StateCount();
    if (s <= 0) {
        return r > 0 ? 2 : 0;
    }
    return r > 0 ? 3 : 1;
}

namespace {

// What PrepareForRender does between its distance cuts; each returns whether it set a part.
struct render_preparation {
    // Plain references, so the object must not outlive the PrepareForRender call that builds it.
    // The methods are const, yet they change the vehicle's parts through this reference.
    TDynamicObject &vehicle;
    TVehiclePhysics const &physics;

    // State 0 is applied like the others, but it does not count as a set part.
    bool set(TThreeStatePart &part, int state) const
    {
        part.SetState(state);
        part.Apply();
        return state != 0 && part.HasParts();
    }
    bool turn_on(TCabButton &button) const
    {
        if (!button.HasParts()) {
            return false;
        }
        button.Turn(true);
        return true;
    }
    bool powered() const { return physics.PowerCircuitOn || physics.BatteryCircuitOn; }

    bool bogies() const
    {
        // Both bogies are needed, since each is turned relative to the mean of the two axle
        // angles.
        if (vehicle.Bogies[0] == nullptr || vehicle.Bogies[1] == nullptr) {
            return false;
        }
        // the body lies along the chord between the two axle points
        glm::dvec3 const body = 0.5 * (vehicle.AxleFront.Angles + vehicle.AxleRear.Angles);
        // With axle angles of 0.04 and 0.02 rad the body is at 0.03, so the bogies turn by +0.01
        // and -0.01 rad, about 0.57 degrees each way.
        vehicle.Bogies[0]->SetEulerRotation((vehicle.AxleFront.Angles - body) * degrees_per_radian);
        vehicle.Bogies[1]->SetEulerRotation((vehicle.AxleRear.Angles - body) * degrees_per_radian);
        return true;
    }

    bool couplers() const
    {
        bool changed = false;
        for (int end = 0; end < 2; ++end) {
            auto const &coupler = physics.Couplers[static_cast<std::size_t>(end)];
            auto &part = vehicle.CouplerVisuals[static_cast<std::size_t>(end)];
            bool const adapter = vehicle.CouplerAdapters[static_cast<std::size_t>(end)] != nullptr ||
                                 coupler.TypeOverride != 0;
            bool const coupled = (coupler.CouplingBits & coupler_bit) != 0;
            int state = 0;
            // The "on" state needs both a coupling and an adapter. A coupled end without an
            // adapter falls through to the "xon" part, or to 0 where the model has none.
            if (coupled && adapter) {
                state = TThreeStatePart::on;
            } else if (part.SubmodelXOn != nullptr) {
                state = TThreeStatePart::xon; // the coupler itself, coupled or hanging
            }
            // The call stands to the left of the ||. The other way round, the first success would
            // skip the remaining parts. The same order is kept throughout this struct.
            changed = set(part, state) || changed;
        }
        return changed;
    }

    bool hoses() const
    {
        bool changed = false;
        bool const display = global_settings().newaircouplers;
        for (int end = 0; end < 2; ++end) {
            auto const &coupler = physics.Couplers[static_cast<std::size_t>(end)];
            bool const neighbour = coupler.Partner != nullptr;
            for (int hose = 0; hose < 2; ++hose) {
                // Called before the coupling test, so the state is refreshed for uncoupled hoses
                // as well.
                int const state = vehicle.RefreshHoseState(end, hose);
                int const bit = hose == 0 ? brake_hose_bit : main_hose_bit;
                if ((coupler.CouplingBits & bit) == 0) {
                    continue;
                }
                auto &regular = vehicle.HoseVisuals[hose_part(end, hose)];
                auto &alternative = vehicle.HoseVisuals[hose_r_part(end, hose)];
                if (!display) {
                    // Without the newer display the refreshed state is not used: a recorded
                    // partner selects the coupled part, no partner the "r" part.
                    changed = set(neighbour ? regular : alternative, TThreeStatePart::on) || changed;
                    continue;
                }
                // States 1 and 2 use the coupled part, 3 and 4 the "r" part; 2 and 3 take its
                // "xon" form. Other states set nothing.
                switch (state) {
                case 1: changed = set(regular, TThreeStatePart::on) || changed; break;
                case 2: changed = set(regular, TThreeStatePart::xon) || changed; break;
                case 3: changed = set(alternative, TThreeStatePart::xon) || changed; break;
                case 4: changed = set(alternative, TThreeStatePart::on) || changed; break;
                default: break;
                }
            }
        }
        return changed;
    }

    bool buffers() const
    {
        bool changed = false;
        for (int end = 0; end < 2; ++end) {
            auto const &coupler = physics.Couplers[static_cast<std::size_t>(end)];
            if (coupler.CouplingBits != 0) {
                continue;
            }
            // Only a negative elongation pushes the buffers in, and by no more than half of DmaxB.
            // With DmaxB 0.1, an elongation of -0.08 gives -0.05, one of -0.03 stays, and a
            // positive one gives 0.
            double const push = std::max(std::min(coupler.Elongation, 0.0), -0.5 * coupler.DmaxB);
            // end 0 faces +y in the model's axes: its buffers go in towards -y
            double const along = end == 0 ? push : -push;
            // The two buffers of one end are two slots apart: 0 and 2, or 1 and 3.
            for (auto *buffer : {vehicle.Buffers[static_cast<std::size_t>(end)],
                                 vehicle.Buffers[static_cast<std::size_t>(end + 2)]}) {
                if (buffer != nullptr) {
                    buffer->SetOffsetDouble({0.0, along, 0.0});
                    changed = true;
                }
            }
        }
        return changed;
    }

    bool cables() const
    {
        bool changed = false;
        for (int end = 0; end < 2; ++end) {
            int const bits = physics.Couplers[static_cast<std::size_t>(end)].CouplingBits;
            if ((bits & control_bit) != 0) {
                // Slots 0 and 1 hold the control cables of the two ends, 2 and 3 the passenger
                // cables. An end may show both.
                changed = turn_on(vehicle.CableParts[static_cast<std::size_t>(end)]) || changed;
            }
            if ((bits & passenger_cable_bit) != 0) {
                changed = turn_on(vehicle.CableParts[static_cast<std::size_t>(2 + end)]) || changed;
            }
        }
        return changed;
    }

    // Shows what SetLights stored in EndLights. Without power from either circuit nothing is
    // turned on, even though the bits stay set.
    bool end_signals() const
    {
        if (!powered()) {
            return false;
        }
        bool changed = false;
        for (int end = 0; end < 2; ++end) {
            int const lights = physics.EndLights[static_cast<std::size_t>(end)];
            auto &table = vehicle.EndSignalParts[static_cast<std::size_t>(6 + end)];
            // When both lamp bits are set, a combined part replaces the two lamps if the model has
            // one. Lights of 98 at end 0 turn on parts 6 and 4, or parts 0, 1 and 4 where part 6
            // is missing.
            if ((lights & 0x22) == 0x22 && table.HasParts()) {
                changed = turn_on(table) || changed;
            } else {
                // the parts advertise these bits in LightsAvailable: "?2" the 0x20 lamp, "?3" the 2 lamp
                if ((lights & 0x20) != 0) {
                    changed = turn_on(vehicle.EndSignalParts[static_cast<std::size_t>(2 * end)]) || changed;
                }
                if ((lights & 0x02) != 0) {
                    changed = turn_on(vehicle.EndSignalParts[static_cast<std::size_t>(2 * end + 1)]) || changed;
                }
            }
            // Outside the choice above, because the board can show together with the lamps.
            if ((lights & 0x40) != 0) {
                changed = turn_on(vehicle.EndSignalParts[static_cast<std::size_t>(4 + end)]) || changed;
            }
        }
        return changed;
    }

    bool destination_sign() const
    {
        auto *const sign = vehicle.DestinationSign.Submodel;
        if (sign == nullptr) {
            return false;
        }
        // Both cases write the threshold: the model is shared, so a lit sign would otherwise carry
        // over to the next vehicle. It counts as a set part even when dark.
        sign->SetGlowThreshold(vehicle.DestinationSign.HasLight && powered() ? 2.f : -1.f, false, false);
        return true;
    }

    bool pendulums() const
    {
        bool changed = false;
        // the physics keeps no swing angle: the pendulums hang at their amplitude
        double const swing = std::cos(0.0) * vehicle.PendulumAmplitude;
        for (auto *pendulum : vehicle.PendulumSubmodels) {
            if (pendulum != nullptr) {
                pendulum->SetEulerRotation({swing, 0.0, 0.0});
                changed = true;
            }
        }
        return changed;
    }

    bool shutters() const
    {
        bool changed = false;
        // Each shutter needs two flags, one that the vehicle has it and one that it is open.
        if (physics.WaterShutters && physics.ShuttersOpen) {
            changed = turn_on(vehicle.ShutterParts[0]) || changed;
        }
        if (physics.WaterAuxShutters && physics.AuxShuttersOpen) {
            changed = turn_on(vehicle.ShutterParts[1]) || changed;
        }
        return changed;
    }

    bool driver_figures() const
    {
        // A figure appears only for a driver who is driving, and not in a vehicle where the
        // player's cab is present.
        if (vehicle.PlayerCabPresent || vehicle.Driver == nullptr || !vehicle.Driver->is_driving()) {
            return false;
        }
        // The sign of ActiveCab picks the figure: positive the first, negative the second, and 0
        // none.
        if (physics.ActiveCab > 0) {
            return turn_on(vehicle.DriverFigures[0]);
        }
        if (physics.ActiveCab < 0) {
            return turn_on(vehicle.DriverFigures[1]);
        }
        return false;
    }

    bool headlamps() const
    {
        if (!powered()) {
            return false;
        }
        // per end: lamps 1, 2, 3, then head signals 2, 3, by the bits they advertise
        static constexpr int lamp_bits[] = {0x04, 0x10, 0x01};
        static constexpr int signal_bits[] = {0x100, 0x80};
        bool changed = false;
        bool const dimmed = vehicle.HeadlightsDimmed;
        for (int end = 0; end < 2; ++end) {
            int const lights = physics.EndLights[static_cast<std::size_t>(end)];
            for (int lamp = 0; lamp < 3; ++lamp) {
                if ((lights & lamp_bits[lamp]) != 0) {
                    // Slots 0 to 5 hold three lamps for each end, 6 to 9 two signals for each end.
                    // At end 1, bit 0x10 is lamp 1 and uses slot 4, while bit 0x100 is signal 0
                    // and uses slot 8.
                    auto &part = vehicle.HeadlampParts[static_cast<std::size_t>(3 * end + lamp)];
                    changed = set(part, lamp_state(part, dimmed)) || changed;
                }
            }
            for (int signal = 0; signal < 2; ++signal) {
                if ((lights & signal_bits[signal]) != 0) {
                    auto &part = vehicle.HeadlampParts[static_cast<std::size_t>(6 + 2 * end + signal)];
                    changed = set(part, lamp_state(part, dimmed)) || changed;
                }
            }
        }
        return changed;
    }

    bool interior() const
    {
        bool changed = false;
        bool leading_cabs = true;
        double const daylight = global_settings().light_level;
        for (auto &section : vehicle.InteriorSections) {
            if (section.Section == nullptr) {
                continue;
            }
            // Stays true until the first name that does not begin with "cab" and is never set
            // again, so a cab listed later is treated as a passenger section. Sections without a
            // submodel are skipped before this and do not end the run.
            leading_cabs = leading_cabs && std::string_view(section.Section->name).starts_with("cab");
            // Leading cabs always count as lit here. For the others a zero in either factor is
            // enough to darken the section, so the vehicle's level can switch off all compartments
            // at once.
            double const brightness =
                leading_cabs ? 1.0 : physics.CompartmentLightLevel * static_cast<double>(section.LightLevel);
            // Even a lit section takes the plain colour once daylight passes the submodel's own
            // threshold.
            bool const unlit = brightness <= 0.0 || daylight > section.Section->light_threshold;
            glm::vec4 const colour = unlit ? unlit_section : glm::vec4(vehicle.CabLightColor, 1.f);
            section.Section->SetDiffuseColor(colour, false, false);
            // The load takes the same colour, so that it does not stand out from the section
            // around it.
            if (section.LoadPart != nullptr) {
                section.LoadPart->SetDiffuseColor(colour, false, false);
            }
            changed = true;
        }
        return changed;
    }

    bool load_places() const
    {
        bool changed = false;
        for (auto &section : vehicle.InteriorSections) {
            auto *const cargo = section.LoadPart;
            if (cargo == nullptr) {
                continue;
            }
            // Visibility is written both ways on each pass, because the shared model still holds
            // what the previous vehicle left there.
            cargo->visible = section.LoadCount > 0 ? 1 : 0;
            int shown = 0;
            for (auto *child = cargo->child; child != nullptr; child = child->next) {
                // Shows the first LoadCount children in list order: with a count of 2 and five
                // children, the first two are visible and three hidden. DistributeLoad supplies
                // the count.
                child->visible = shown++ < section.LoadCount ? 1 : 0;
            }
            changed = true;
        }
        return changed;
    }

    bool cabs() const
    {
        bool changed = false;
        // Turns the signed cab number into a slot: 0 stays 0, a positive one gives 1, a negative
        // one 2.
        int const occupied = physics.OccupiedCab > 0 ? 1 : physics.OccupiedCab < 0 ? 2 : 0;
        for (std::size_t cab = 0; cab < vehicle.CabSubmodels.size(); ++cab) {
            auto *const part = vehicle.CabSubmodels[cab];
            if (part != nullptr) {
                // Outside the cab view each cab part is made visible again, so one hidden earlier
                // does not stay hidden.
                part->visible = vehicle.CabViewActive && static_cast<int>(cab) != occupied ? 0 : 1;
                changed = true;
            }
        }
        return changed;
    }
};

} // namespace

void TDynamicObject::PrepareForRender(double squared_distance)
{
    // Cleared before the early exit, so a vehicle without physics reports no change.
    PartsChanged = false;
    // makes the vehicle the animation owner, then runs the animations under 400 m
    UpdateAnimations(squared_distance);
    if (Physics == nullptr) {
        return;
    }
    // Built after the null check, because it binds a reference to the physics.
    render_preparation const step{*this, *Physics};
    bool changed = false;
    // The distance comes in squared, which spares a root: 49 m gives 2401 and passes, 50 m gives
    // 2500 and does not.
    if (squared_distance < parts_squared && Model != nullptr) {
        changed = step.bogies() || changed;
        changed = step.couplers() || changed;
        changed = step.hoses() || changed;
        changed = step.buffers() || changed;
        changed = step.cables() || changed;
        changed = step.end_signals() || changed;
        changed = step.destination_sign() || changed;
        changed = step.pendulums() || changed;
        changed = step.shutters() || changed;
        changed = step.driver_figures() || changed;
    }
    // These four run at any distance, and also without Model: lamps, section colours, loads and
    // cabs are not bound to the 50 m limit.
    changed = step.headlamps() || changed;
    changed = step.interior() || changed;
    changed = step.load_places() || changed;
    changed = step.cabs() || changed;
    // Written once at the end, so the flag covers the near and the far steps together.
    PartsChanged = changed;
}
