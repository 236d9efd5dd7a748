// TEventLauncher: reading the "eventlauncher" node, the condition, time and key tests, and the written form.
#include "events/event_launcher.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "events/memcell.h"

namespace {

constexpr double fire_once = 10000.0;
constexpr std::int32_t shift_bit = 0x100;
constexpr std::int64_t minutes_per_day = 1440;

// NaN gives 0; values beyond the 64-bit range give its limits.
std::int64_t saturated_int64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

// The setting "scenario.time.offset" in whole minutes, reduced to less than a day: only the
// time of day modulo a day is ever used.
std::int64_t offset_minutes()
{
    auto const hours = static_cast<double>(global_settings().scenario_time_offset);
    return saturated_int64(std::trunc(hours * 60.0)) % minutes_per_day;
}

// Minutes into the day, in 0..1439.
std::int64_t wrap_day(std::int64_t minutes)
{
    minutes %= minutes_per_day;
    return minutes < 0 ? minutes + minutes_per_day : minutes;
}

// Saturated: an infinite square would be written back as "inf", which reads as 0.
double saturated_square(double radius)
{
    auto const square = radius * radius;
    return square <= std::numeric_limits<double>::max() ? square : std::numeric_limits<double>::max();
}

// The radius that reads back as the same square. Only a saturated square needs more than the
// root: the root of the largest double squares to just below it, the next double above to beyond it.
double radius_of_square(double square)
{
    auto const radius = std::sqrt(square);
    if (saturated_square(radius) < square) {
        auto const above = std::nextafter(radius, std::numeric_limits<double>::infinity());
        if (saturated_square(above) == square) {
            return above;
        }
    }
    return radius;
}

bool is_tail_word(std::string const &word)
{
    return word == "end" || word == "condition" || word == "traintriggered";
}

// A key written as a number that reads back as the same key: at least two digits, so that it
// is never taken for a single character.
void write_key_number(std::ostream &stream, int code)
{
    if (code >= 0 && code < 10) {
        stream << '0';
    }
    stream << code;
}

void write_key(std::ostream &stream, std::int32_t key)
{
    if (key == 0) {
        stream << "none";
        return;
    }
    auto const code = static_cast<int>(static_cast<std::int8_t>(key & 0xFF));
    bool const letter = code >= 'A' && code <= 'Z';
    if (letter && (key & shift_bit) != 0) {
        // The letter itself would read back lower-cased, without the shift requirement.
        write_key_number(stream, code);
        return;
    }
    if (letter) {
        stream << static_cast<char>(code - 'A' + 'a');
        return;
    }
    if (code == 0) {
        stream << "none";
        return;
    }
    std::string const single(1, static_cast<char>(code));
    bool const control = code > 0 && code < ' ';
    if (control || scenery_word(single) != single) {
        write_key_number(stream, code);
        return;
    }
    stream << single;
}

} // namespace

TEventLauncher::TEventLauncher(scene::node_header const &header) : scene::basic_node(header) {}

TEventLauncher::~TEventLauncher() = default;

std::int32_t TEventLauncher::KeyFromChar(int code)
{
    if (code < 'A') {
        return static_cast<std::int8_t>(code);
    }
    if (code <= 'Z') {
        return code + shift_bit;
    }
    if (code < 'a') {
        return code;
    }
    if (code <= 'z') {
        return code - ('a' - 'A');
    }
    report_error("unknown key: " + std::to_string(code), log_types::generic);
    return 0;
}

void TEventLauncher::Load(cParser &input)
{
    auto const radius = input.take_double();
    if (radius > 0.0) {
        radius_squared = saturated_square(radius);
    } else {
        radius_squared = radius;
    }

    auto const key_word = input.take_string();
    if (key_word == "none") {
        key = 0;
    } else if (key_word.size() == 1) {
        key = KeyFromChar(static_cast<std::int8_t>(key_word.front()));
    } else if (key_word == "radio_call1") {
        key = -1;
    } else if (key_word == "radio_call3") {
        key = -3;
    } else {
        key = KeyFromChar(token_to_int(key_word));
    }

    auto const time = input.take_double();

    event1_name = input.take_string();
    auto word = input.take_string();
    if (is_tail_word(word)) {
        event2_name = "none";
    } else {
        event2_name = word;
        word = input.take_string();
    }

    if (word == "condition") {
        memcell_name = input.take_string();
        text = to_lower_copy(input.take_string());
        auto const first = input.take_string();
        auto const second = input.take_string();
        check_mask = 0;
        if (text != "*") {
            check_mask |= 1;
        }
        if (first != "*") {
            check_mask |= 2;
            value1 = token_to_double(first);
        } else {
            value1 = 0.0;
        }
        if (second != "*") {
            check_mask |= 4;
            value2 = token_to_double(second);
        } else {
            value2 = 0.0;
        }
        word = input.take_string();
    }
    if (word == "traintriggered") {
        train_triggered = true;
        word = input.take_string();
    }
    if (!word.empty() && word != "end") {
        // A missing "end": the word belongs to whatever follows the node.
        input.push_text(scenery_word(word));
    }

    set_time(time);
}

void TEventLauncher::set_time(double time)
{
    if (time < 0.0) {
        interval = -time;
        return;
    }
    interval = 0.0;
    if (!(time > 0.0)) {
        return;
    }
    auto const whole = saturated_int64(std::trunc(time));
    auto const read_minute = whole % 100;
    auto const read_hour = (whole - read_minute) / 100;
    auto const offset = offset_minutes();
    if (offset != 0) {
        auto const m = wrap_day(read_minute + (read_hour % 24) * 60 + offset);
        hour = static_cast<std::int32_t>(m / 60);
        minute = static_cast<std::int32_t>(m % 60);
    } else {
        hour = saturated_int(static_cast<double>(read_hour));
        minute = static_cast<std::int32_t>(read_minute);
    }
    std::string line = "EventLauncher at " + std::to_string(hour) + ":" + (minute < 10 ? "0" : "") +
                       std::to_string(minute) + " (" + event1_name;
    if (event2_name != "none") {
        line += " / " + event2_name;
    }
    line += ")";
    write_log_str(line, log_types::generic);
}

bool TEventLauncher::CheckCondition() const
{
    if (check_mask == 0 || memcell == nullptr) {
        return true;
    }
    return memcell->Compare(text, value1, value2, check_mask);
}

bool TEventLauncher::CheckTime()
{
    if (interval == fire_once) {
        bool const fires = timer == 0.0;
        timer = 1.0;
        return fires;
    }
    if (interval > 0.0) {
        if (interval < timer) {
            timer = 0.0;
            return true;
        }
        timer += timer_delta();
        return false;
    }
    if (interval == 0.0) {
        if (static_cast<std::int32_t>(scenario_clock::hour) != hour) {
            timer = 1.0;
            return false;
        }
        if (static_cast<std::int32_t>(scenario_clock::minute) == minute && timer < 10.0) {
            timer = 20.0;
            return true;
        }
    }
    return false;
}

bool TEventLauncher::CheckKey() const
{
    if (key < 1) {
        return false;
    }
    auto *window = global_application().get_window(0);
    if (window == nullptr) {
        return false;
    }
    auto const code = static_cast<int>(static_cast<std::int8_t>(key & 0xFF));
    // Codes GLFW has no key for would only raise its invalid-enum error: they read as released.
    if (code < GLFW_KEY_SPACE) {
        return false;
    }
    if (glfwGetKey(window, code) != GLFW_PRESS) {
        return false;
    }
    return (key & shift_bit) == 0 || global_settings().shift_pressed;
}

bool TEventLauncher::IsGlobal() const
{
    return interval == 0.0 && hour >= 0 && minute >= 0 && radius_squared < 0.0;
}

float TEventLauncher::compute_radius()
{
    if (radius_squared < 0.0) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(std::sqrt(radius_squared));
}

void TEventLauncher::write_time(std::ostream &stream) const
{
    if (interval != 0.0) {
        write_shortest(stream, -interval);
        return;
    }
    if (hour == -1 && minute == -1) {
        stream << '0';
        return;
    }
    std::int64_t value = 0;
    auto const offset = offset_minutes();
    if (offset != 0) {
        auto const m = wrap_day((hour % 24) * 60 + minute % minutes_per_day - offset);
        value = (m / 60) * 100 + m % 60;
    } else {
        // As read, so that a time that never fires (1275) is not turned into one that does.
        value = static_cast<std::int64_t>(hour) * 100 + minute;
    }
    if (value == 0) {
        // Midnight: 0 would read back as no time at all.
        stream << "0.1";
        return;
    }
    stream << value;
}

void TEventLauncher::export_body(std::ostream &stream) const
{
    stream << "eventlauncher ";
    write_shortest(stream, location);
    stream << ' ';
    write_shortest(stream, radius_squared > 0.0 ? radius_of_square(radius_squared) : radius_squared);
    stream << ' ';
    write_key(stream, key);
    stream << ' ';
    write_time(stream);
    stream << ' ';
    write_word(stream, event1_name.empty() ? std::string_view("none") : std::string_view(event1_name));
    stream << ' ';
    write_word(stream, event2_name.empty() ? std::string_view("none") : std::string_view(event2_name));
    stream << ' ';
    if (!memcell_name.empty()) {
        stream << "condition ";
        write_word(stream, memcell_name);
        stream << ' ';
        write_word(stream, text);
        stream << ' ';
        if ((check_mask & 2) != 0) {
            write_shortest(stream, value1);
        } else {
            stream << '*';
        }
        stream << ' ';
        if ((check_mask & 4) != 0) {
            write_shortest(stream, value2);
        } else {
            stream << '*';
        }
        stream << ' ';
    }
    if (train_triggered) {
        stream << "traintriggered ";
    }
    stream << "end\n";
}
