// Helpers of the multiple, sound, message and script event tests: fresh tables, events read from text, frames stepped.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "tests/support/copydata_recorder.h"
#include "simulation/registries.h"
#include "scene/scratch_data.h"
#include "tests/support/log_capture.h"

namespace multi_event_test {

inline void reset_tables()
{
    simulation::event_registry.clear();
    simulation::memcell_registry.clear();
    simulation::sound_registry.clear();
    simulation::track_registry.clear();
}

// One event entry, the text after "event": made and read, not inserted anywhere.
inline std::unique_ptr<basic_event> read_event(std::string const &text)
{
    cParser input(text, cParser::source_kind::text);
    scene::scratch_data scratch;
    input.take_string(); // "event"
    auto event = make_event(input);
    if (event != nullptr) {
        event->deserialize(input, scratch);
    }
    return event;
}

// Every "event" entry of a scenery text, handed to the registry.
inline void read_events(std::string const &text)
{
    cParser input(text, cParser::source_kind::text);
    scene::scratch_data scratch;
    for (auto token = input.take_string(); !token.empty(); token = input.take_string()) {
        if (token != "event") {
            continue;
        }
        if (auto event = make_event(input); event != nullptr) {
            event->deserialize(input, scratch);
            simulation::event_registry.insert(std::move(event));
        }
    }
}

inline std::string written(basic_event const &event)
{
    std::ostringstream out;
    event.export_as_text(out);
    return out.str();
}

template <typename Kind>
Kind *find(std::string const &name)
{
    return dynamic_cast<Kind *>(simulation::event_registry.find_event(name));
}

inline TMemCell &add_cell(std::string const &name, std::string const &text)
{
    auto cell = std::make_unique<TMemCell>(scene::node_header{0.0, 1.0e308, name, "memcell"});
    cell->text = text;
    auto &kept = *cell;
    simulation::memcell_registry.insert(std::move(cell), name);
    return kept;
}

// The names of the queue from its head, in run order.
inline std::vector<std::string> queued_names()
{
    std::vector<std::string> names;
    for (auto const *event = simulation::event_registry.queue_head; event != nullptr; event = event->queue_next) {
        names.push_back(event->name);
    }
    return names;
}

inline void step_frame(double seconds)
{
    timer_set_delta_override(seconds);
    timer_update(false);
    simulation::event_registry.update();
}

// Fresh settings and tables; the log is captured for the whole test.
class event_kind_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // the capture's console output
        reset_tables();
    }
    void TearDown() override
    {
        reset_tables();
        timer_set_delta_override(frame_clock::no_override);
        test_support::copydata_set_text_sink({});
        global_settings() = sim_settings{};
    }

    // The captured lines from the last one equal to `first` on.
    std::vector<std::string> lines_from(std::string const &first) const
    {
        auto const &lines = log.lines();
        for (auto at = lines.size(); at-- > 0;) {
            if (lines[at] == first) {
                return {lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end()};
            }
        }
        return {};
    }

    test_support::log_capture log;
};

} // namespace multi_event_test
