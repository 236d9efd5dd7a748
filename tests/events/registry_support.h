// Registry tests' fixture: fresh settings, registry and clock steps, a recording event kind and the run queue as names.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/log_capture.h"

namespace registry_test {

// An event kind that records its runs and can act from inside them.
class probe_event : public basic_event {
public:
    probe_event(std::string event_name, double event_delay, bool instant = false) : instant_(instant)
    {
        name = std::move(event_name);
        delay = event_delay;
    }
    void init() override { ++inits; }
    bool is_instant() const override { return instant_; }
    std::string type() const override { return "probe"; }

    int runs = 0;
    int inits = 0;
    std::function<void(probe_event &)> on_run;

protected:
    void deserialize_type(cParser &, scene::scratch_data &) override {}
    void run_type() override
    {
        ++runs;
        if (on_run) {
            on_run(*this);
        }
    }
    void export_type(std::ostream &) const override {}

private:
    bool instant_;
};

class registry_fixture : public ::testing::Test {
protected:
    registry_fixture()
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2;
        simulation::event_registry.clear();
        simulation::memcell_registry.clear();
        simulation::vehicles().clear();
        timer_set_delta_override(0.0);
    }
    ~registry_fixture() override
    {
        simulation::event_registry.clear();
        simulation::memcell_registry.clear();
        simulation::vehicles().clear();
        timer_set_delta_override(-1.0);
        global_settings() = sim_settings{};
    }

    // A kept event of the registry (insert must keep it).
    probe_event *add(std::string const &name, double delay = 0.0, bool instant = false)
    {
        auto event = std::make_unique<probe_event>(name, delay, instant);
        auto *const raw = event.get();
        EXPECT_TRUE(simulation::event_registry.insert(std::move(event))) << name;
        return raw;
    }

    // Moves the simulation clock on by the step, then runs one registry update.
    static void step(double seconds)
    {
        timer_set_delta_override(seconds);
        timer_update(false);
        timer_set_delta_override(0.0);
        simulation::event_registry.update();
    }

    static double now() { return timer_simulation_total(); }

    // The names in the run queue from its head.
    static std::vector<std::string> queue_names()
    {
        std::vector<std::string> names;
        for (auto const *event = simulation::event_registry.queue_head; event != nullptr; event = event->queue_next) {
            names.push_back(event->name);
        }
        return names;
    }

    // The lines of the log captured so far that start with the prefix.
    std::vector<std::string> lines_starting(std::string const &prefix) const
    {
        std::vector<std::string> found;
        for (auto const &line : log.lines()) {
            if (line.starts_with(prefix)) {
                found.push_back(line);
            }
        }
        return found;
    }

    test_support::log_capture log;
};

} // namespace registry_test
