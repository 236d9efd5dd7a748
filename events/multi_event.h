// multi_event: the "multiple" event, which launches other events on a main or an else branch chosen by its condition.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "events/basic_event.h"
#include "events/event_condition.h"

// The event's own targets are not launched: they name the condition's memory cells and tracks.
class multi_event : public basic_event {
public:
    // One event to launch, in the order written.
    struct child {
        bool main_branch = true;      // false: on the else branch
        basic_event *event = nullptr; // not owning; null until bound or when the name is missing
        std::string name;             // lower case, as read
    };

    multi_event() = default;

    void init() override;
    std::string type() const override;
    // The stored names of every child, both branches, in order.
    std::vector<std::string> child_names() const;

    std::vector<child> children;
    event_condition condition;
    bool has_else = false; // the else branch is in use

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;

private:
    bool compares_cells() const;
    void report_missing_child(std::string const &child_name) const;
};
