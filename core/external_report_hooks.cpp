// external_report_hooks: the registered senders of the external program's reports.
#include "core/external_report_hooks.h"

// Passes reports on through function pointers held in one function-local static; the accessor
// returns a reference, so a sender is registered by assigning to its member, and a null member
// makes its report a no-op.
external_report_hooks &registered_external_report_hooks()
{
    static external_report_hooks hooks;
    return hooks;
}

void external_report_name(std::string const &name, int type)
{
    if (auto const hook = registered_external_report_hooks().send_name; hook != nullptr) {
        hook(name, type);
    }
}

void external_report_event(std::string const &event_name, std::string const &vehicle_name)
{
    if (auto const hook = registered_external_report_hooks().send_event; hook != nullptr) {
        hook(event_name, vehicle_name);
    }
}
