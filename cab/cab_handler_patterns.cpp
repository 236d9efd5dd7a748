// The shared handler patterns: fallback sounds, switch movement, toggles, missing controls, packet number checks.
#include "cab/cab_handler_patterns.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/logs.h"
#include "core/utilities.h"

namespace cab_handlers {

namespace {

sound_source *present(std::optional<sound_source> &sound) {
    // The pointer leads into the cab's own optional, so it holds only as long as that sound stays
    // in place.
    return sound.has_value() ? &*sound : nullptr;
}

void log_missing(command_packet const &packet, std::string_view message) {
    // Repeats and releases stay silent, so holding a key for a missing control logs one line, not
    // a stream.
    if (pressed(packet)) {
        write_log_str(std::string(message), log_types::generic);
    }
}

} // namespace

sound_source *fallback(TDriverCab &cab, fallback_sound kind) {
    switch (kind) {
    case fallback_sound::controller:
        return present(cab.controller_sound);
    case fallback_sound::secondary_controller:
        return present(cab.secondary_controller_sound);
    case fallback_sound::reverser:
        return present(cab.reverser_sound);
    case fallback_sound::switch_:
        return present(cab.switch_sound);
    case fallback_sound::pneumatic:
        return present(cab.pneumatic_switch_sound);
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

bool exists(TCabGauge const &gauge) {
    return gauge.SubModel != nullptr;
}

void move(TDriverCab &cab, TCabGauge &gauge, float value, fallback_sound kind) {
    // A missing control plays no fallback either, as the sound belongs to the movement.
    if (exists(gauge)) {
        gauge.UpdateValueWithSound(value, fallback(cab, kind));
    }
}

void move_quietly(TCabGauge &gauge, float value) {
    if (exists(gauge)) {
        gauge.UpdateValue(value);
    }
}

void return_spring(TCabGauge &gauge, float rest) {
    // Other types, push-toggle (3) among them, stay where the press left them. The way back can
    // still play the gauge's own sound.
    if (gauge.Type() == 2) {
        move_quietly(gauge, rest);
    }
}

void run_handler(command_id id, TDriverCab &cab, command_packet const &packet) {
    // The check has to precede the cast, which would turn a negative id into a huge index.
    if (id < 0 || id >= command_count) {
        return;
    }
    // A slot that no family filled is null and is skipped.
    if (auto const handler = TDriverCab::CommandHandlers()[static_cast<std::size_t>(id)]) {
        handler(cab, packet);
    }
}

void toggle(TDriverCab &cab, command_packet const &packet, bool is_on, TDriverCab::command_handler enable,
            TDriverCab::command_handler disable) {
    // Releases do pass, and is_on is judged per packet: once a press has switched the thing on, a
    // caller passing the current state sends the release to disable.
    if (repeated(packet)) {
        return;
    }
    (is_on ? disable : enable)(cab, packet);
}

bool require_control(TCabGauge const &gauge, command_packet const &packet, std::string_view message) {
    if (exists(gauge)) {
        return true;
    }
    log_missing(packet, message);
    return false;
}

bool require_control(TDriverCab const &cab, std::string_view keyword, command_packet const &packet,
                     std::string_view message) {
    if (cab.HasControl(keyword)) {
        return true;
    }
    log_missing(packet, message);
    return false;
}

bool finite_parameter(command_packet const &packet) {
    return std::isfinite(packet.param1);
}

int integer_part(double value) {
    return saturated_int(std::trunc(value));
}

double rate_delta(command_packet const &packet) {
    // The finite test also stops positive infinity, which the comparison alone would let through.
    return std::isfinite(packet.time_delta) && packet.time_delta > 0.0 ? packet.time_delta : 0.0;
}

int family_index(command_packet const &packet, command_id first, int count) {
    // widened: the id may be any 32-bit value
    std::int64_t const index = std::int64_t{packet.command} - first;
    // With first 100 and count 3, id 101 gives 1, while 99 and 103 give -1, so callers must test
    // for -1 before indexing.
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

} // namespace cab_handlers
