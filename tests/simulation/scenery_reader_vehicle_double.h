// Test double for vehicle creation: records every entry handed over and answers with set lengths.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "simulation/state_controller.h"

namespace scenery_reader_test {

class vehicle_creation_double {
public:
    // Lengths by vehicle name; a name without one fails (length 0).
    explicit vehicle_creation_double(std::map<std::string, double> vehicle_lengths)
        : lengths(std::move(vehicle_lengths)), previous(simulation::global_state().serializer.init_vehicle)
    {
        simulation::global_state().serializer.init_vehicle = [this](TDynamicObject &vehicle,
                                                                    simulation::vehicle_entry const &entry) {
            calls.push_back(entry);
            if (prepare) {
                prepare(vehicle, entry);
            }
            auto const found = lengths.find(entry.name);
            return found == lengths.end() ? 0.0 : found->second;
        };
    }
    ~vehicle_creation_double() { simulation::global_state().serializer.init_vehicle = previous; }
    vehicle_creation_double(vehicle_creation_double const &) = delete;
    vehicle_creation_double &operator=(vehicle_creation_double const &) = delete;

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (auto const &call : calls) {
            result.push_back(call.name);
        }
        return result;
    }

    std::map<std::string, double> lengths;
    // Runs on each vehicle before the answer, as Init's own work would.
    std::function<void(TDynamicObject &, simulation::vehicle_entry const &)> prepare;
    std::vector<simulation::vehicle_entry> calls;

private:
    simulation::state_serializer::vehicle_init_function previous;
};

} // namespace scenery_reader_test
