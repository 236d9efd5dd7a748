// TEventLauncher: a scenery node that launches up to two events at a time of day, at an interval, on a key or on a radio call.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "scene/scene_node.h"

class cParser;
class basic_event;
class TMemCell;

class TEventLauncher : public scene::basic_node {
public:
    explicit TEventLauncher(scene::node_header const &header);
    ~TEventLauncher() override;

    // The node body after x y z, up to and including the closing "end"; a word found in its
    // place is left to the caller.
    void Load(cParser &input);
    // The three tests, in the order callers make them.
    bool CheckCondition() const;
    bool CheckTime();
    // GLFW's state of the key in window 0 (released without a window), and shift for 0x100 keys.
    bool CheckKey() const;
    // A time of day without interval or radius limit: tested every frame by the event registry.
    bool IsGlobal() const;
    bool IsRadioActivated() const { return key < 0; }
    // The square root of radius_squared; NaN for an unlimited (negative) radius.
    float compute_radius() override;
    void export_body(std::ostream &stream) const override;
    // The key code of a character (a signed byte): letters, digits and punctuation as GLFW
    // numbers them, 0x100 added to upper-case letters; 0 and "unknown key: " above 'z'.
    static std::int32_t KeyFromChar(int code);

    std::string event1_name;
    std::string event2_name;
    std::string memcell_name;
    basic_event *event1 = nullptr;
    basic_event *event2 = nullptr;
    TMemCell *memcell = nullptr;
    std::int32_t check_mask = 0; // 1 text, 2 value 1, 4 value 2
    double radius_squared = 0.0; // negative = unlimited
    bool train_triggered = false;
    std::int32_t key = 0;        // low byte the key, 0x100 shift; negative = radio code
    double interval = -1.0;      // 0 none, 10000 once
    double timer = 0.0;
    double value1 = 0.0;
    double value2 = 0.0;
    std::string text;
    std::int32_t hour = -1;
    std::int32_t minute = -1;

private:
    // The time word: an interval when negative, a time of day (hours x 100 + minutes) when positive.
    void set_time(double time);
    void write_time(std::ostream &stream) const;
};
