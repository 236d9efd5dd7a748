// Fuzz target: driver commands with arbitrary values, locations and reasons sent to the driver of a
// two-vehicle consist, each followed by two driver updates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "application/application.h"
#include "driver/auto_driver.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/fuzz_vehicle.h"
#include "physics/physics_types.h"

namespace {

bool const entered = fuzz_support::enter_empty_directory();

// A byte of the input picks the entry by its index, so reordering or inserting keywords changes
// what stored inputs mean. A trailing colon marks a command that takes text after it.
constexpr std::array<std::string_view, 22> keywords{
    "CabSignal", "Overhead", "Emergency_brake", "Timetable:", "SetVelocity", "SetProximityVelocity",
    "ShuntVelocity", "Wait_for_orders", "Prepare_engine", "Change_direction", "Obey_train", "Bank", "Shunt",
    "Loose_shunt", "Jump_to_first_order", "Jump_to_order", "Warning_signal", "Radio_channel", "SetLights",
    "SetSignal", "MainCtrl", "PassengerStopPoint:"};

using fuzz_support::reader;

// Couples the vehicles symmetrically, each side recording the other's end. With ends 1 and 0,
// coupler 1 of a gets PartnerEnd 0 and coupler 0 of b gets PartnerEnd 1. The pointers don't own,
// so both vehicles must outlive their use.
void join(TDynamicObject &a, int end_a, TDynamicObject &b, int end_b)
{
    int const bits = coupling::mechanical | coupling::pneumatic | coupling::control;
    auto &coupler_a = a.Physics->Couplers[static_cast<std::size_t>(end_a)];
    auto &coupler_b = b.Physics->Couplers[static_cast<std::size_t>(end_b)];
    coupler_a.CouplingBits = coupler_b.CouplingBits = bits;
    coupler_a.Partner = b.Physics.get();
    coupler_a.PartnerEnd = end_b;
    coupler_b.Partner = a.Physics.get();
    coupler_b.PartnerEnd = end_a;
    a.Physics->Neighbours[static_cast<std::size_t>(end_a)] = {&b, end_b, 0.f};
    b.Physics->Neighbours[static_cast<std::size_t>(end_b)] = {&a, end_a, 0.f};
}

// A NaN in brake_wanted fails too, as its comparisons are false.
bool sound(TAutoDriver const &driver)
{
    return driver.order_index >= 0 && driver.order_index < 64 && driver.brake_wanted >= -2.0 &&
           driver.brake_wanted <= 6.0 && driver.hints.size() <= 104;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    (void)entered;
    simulation_started = true;
    auto engine = fuzz_support::make_train_vehicle("engine");
    auto wagon = fuzz_support::make_train_vehicle("wagon");
    wagon->Physics->PWR = 0.0;
    join(*engine, 1, *wagon, 0);
    engine->Driver = std::make_unique<TAutoDriver>(true, engine.get(), true);
    auto &driver = *engine->Driver;

    reader input(data, size);
    for (int record = 0; record < 64 && !input.done(); ++record) {
        // The remainder keeps the index in range: byte 25 gives 25 % 22 = 3, "Timetable:".
        std::string command{keywords[input.byte() % keywords.size()]};
        if (command.back() == ':') {
            command += input.text(input.byte());
        }
        double const value1 = input.raw_double();
        double const value2 = input.raw_double();
        std::uint8_t const form = input.byte();
        int const reason = input.byte() % 13;
        glm::dvec3 location{0.0};
        if ((form & 1) != 0) {
            // Braces fix the evaluation order left to right, so the input supplies x, then y, then
            // z.
            location = {input.raw_double(), input.raw_double(), input.raw_double()};
        }
        // Bit 1 picks the entry point, bit 0 the location. Form 0 calls HandleCommand with a null
        // location, form 1 with the one read; form 2 calls ReceiveCommand with a zero location.
        if ((form & 2) != 0) {
            driver.ReceiveCommand(command, value1, value2, location, reason);
        } else {
            driver.HandleCommand(command, value1, value2, (form & 1) != 0 ? &location : nullptr, reason);
        }
        for (int step = 0; step < 2; ++step) {
            driver.Update(0.1);
        }
        if (!sound(driver)) {
            std::abort();
        }
    }
    // The driver was given a raw pointer to the engine, so it is destroyed while both vehicles
    // still exist.
    engine->Driver.reset();
    simulation_started = false;
    return 0;
}
