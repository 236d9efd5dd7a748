// external_report_hooks: the reports the scenery, events and vehicles send to an external program.
#pragma once

#include <string>

// The window-message link registers its senders at start-up; until then reports are dropped.
struct external_report_hooks {
    // One text record of the given type (occupied pieces, circuits, train names).
    void (*send_name)(std::string const &name, int type) = nullptr;
    // A launched event and the vehicle that launched it (empty when none).
    void (*send_event)(std::string const &event_name, std::string const &vehicle_name) = nullptr;
};

external_report_hooks &registered_external_report_hooks();

// Each runs its hook when one is registered.
void external_report_name(std::string const &name, int type);
void external_report_event(std::string const &event_name, std::string const &vehicle_name);
