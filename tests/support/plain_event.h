// A test event kind with no targets, words or action, for tests that only watch the queue and what launchers post.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "events/basic_event.h"

namespace test_support {

class plain_event : public basic_event {
public:
    explicit plain_event(std::string event_name, double event_delay = 0.0)
    {
        name = std::move(event_name);
        delay = event_delay;
    }
    void init() override {}
    std::string type() const override { return "plain"; }

protected:
    void deserialize_type(cParser &, scene::scratch_data &) override {}
    void run_type() override {}
    void export_type(std::ostream &) const override {}
};

} // namespace test_support
