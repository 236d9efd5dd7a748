// Stand-in until the events issue: a named scenario event with its delay and queue marks; no reader, no action.
#pragma once

#include <string>

class TDynamicObject;

class basic_event {
public:
    explicit basic_event(std::string event_name, double event_delay = 0.0)
        : name(std::move(event_name)), delay(event_delay) {}
    virtual ~basic_event() = default;
    basic_event(basic_event const &) = delete;
    basic_event &operator=(basic_event const &) = delete;

    std::string name;
    double delay = 0.0;      // seconds; -1 or less marks an event that the track cursor raises again
    bool passive = false;    // never queued
    bool ignored = false;    // queued launches do nothing
    int queued = 0;          // pending queue entries
    TDynamicObject *activator = nullptr; // vehicle of the pending launch
};
