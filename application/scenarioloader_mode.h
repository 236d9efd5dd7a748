// The scenario loader mode: loads "sceneryfile" in time slices, then hands over to driving.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "application/application_mode.h"

namespace simulation {
struct deserializer_state;
}

class scenarioloader_mode : public application_mode {
public:
    using loader_state_ptr = std::shared_ptr<simulation::deserializer_state>;

    // What the mode loads through; the defaults are the global simulation state and the system clock.
    struct loading_services {
        std::function<loader_state_ptr(std::string const &scenario)> load_begin;
        // True while work remains.
        std::function<bool(loader_state_ptr &state)> load_continue;
        // System time in 100-ns ticks.
        std::function<std::int64_t()> now_ticks;
    };
    static loading_services default_services();

    // Builds the loading screen with a random background.
    explicit scenarioloader_mode(loading_services services = default_services());
    ~scenarioloader_mode() override;

    bool init() override { return true; }
    void enter() override;
    // Always true; one slice of loading per call.
    bool update() override;
    void exit() override;

private:
    loading_services services;
    loader_state_ptr loader_state;
    std::int64_t load_start = 0; // system time, 100-ns ticks

    void set_scenario_title();
    bool load_slice();
};
