// The settings object's construction, the settings-file reader and its entry loop.
#include "core/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <string_view>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings_hooks.h"
#include "core/settings_keys.h"

// Reads settings from a token stream: a key is looked up in table groups, and the entry found
// there reads its own values into the settings object. Scenario input takes the same loop but is
// also held against a list of refused keys. Once the loop ends, dependent settings are reconciled
// and the feedback mode is announced, so these steps see the final values whatever the order of
// the keys.
bool debug_mode = false;
bool free_fly = false;
bool physics_log = false;

namespace {

// The count tells how many tokens follow the key, so that a refusal can drop them too.
struct refused_key {
    std::string_view key;
    std::size_t value_count;
};

// Keys a scenario may not set: they run commands, open devices, connect to peers, choose
// where files go, or (extra viewports) would switch the GL layer's VAO use while VAOs exist.
constexpr std::array<refused_key, 11> scenario_refused_keys{{
    {"execonexit", 1},
    {"extcam.cmd", 1},
    {"extcam.rec", 1},
    {"uart", 3},
    {"motiontelemetry", 8},
    {"network.server", 2},
    {"network.client", 2},
    {"screenshotsdir", 1},
    {"feedbackmode", 1},
    {"feedbackport", 1},
    {"extraviewport", 16},
}};

// Skips a refused key with its values; false when the key may be set.
bool refuse_in_scenario(cParser &parser, std::string const &key) {
    auto const refused = std::find_if(scenario_refused_keys.begin(), scenario_refused_keys.end(),
                                      [&key](refused_key const &entry) { return entry.key == key; });
    if (refused == scenario_refused_keys.end()) {
        return false;
    }
    // The values must go with their key, or the loop would read them as keys: a refused "uart"
    // drops the next three tokens.
    settings_keys::request(parser, refused->value_count, false);
    std::string dropped;
    for (std::size_t index = 0; index < refused->value_count; ++index) {
        parser.pop_string(dropped);
    }
    report_error("Bad scenario: setting \"" + key + "\" is not allowed in a scenario");
    return true;
}

} // namespace

namespace settings_keys {

int today_day_of_year() {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    // If the local time can't be had, the day falls back to 1 January.
    if (localtime_r(&now, &local) == nullptr) {
        return 1;
    }
    // tm_yday counts from 0, so 1 January gives 1.
    return local.tm_yday + 1;
}

// The first match wins; the pointer refers into the group's own storage, and null means the key is
// not there.
entry const *find(std::span<entry const> group, std::string_view key) {
    auto const found =
        std::find_if(group.begin(), group.end(), [key](entry const &candidate) { return candidate.key == key; });
    return found == group.end() ? nullptr : &*found;
}

} // namespace settings_keys

sim_settings::sim_settings() : movelight(static_cast<float>(settings_keys::today_day_of_year())) {}

sim_settings &global_settings() {
    static sim_settings settings;
    return settings;
}

void sim_settings::load_file(std::string const &file_name) {
    int const today = settings_keys::today_day_of_year();
    // Set before parsing, so an entry in the file can still replace the date's value.
    movelight = static_cast<float>(today);
    notify_season_day(today);

    cParser parser(file_name, cParser::source_kind::file, "", true, {});
    parse(parser);
}

void sim_settings::parse(cParser &parser, origin from) {
    std::string key;
    do {
        // Cleared so that a pop that delivers nothing leaves the key empty, which ends the loop.
        key.clear();
        settings_keys::request(parser, 1, true);
        parser.pop_string(key);
        if (key.empty() || parse_gfx_entry(parser, key)) {
            // In a do-while this jumps to the condition, so an empty key stops here while a
            // graphics key goes on.
            continue;
        }
        if (from == origin::scenario && refuse_in_scenario(parser, key)) {
            continue;
        }
        if (auto const *entry = settings_keys::find(settings_keys::first_group(), key)) {
            entry->read(*this, parser, key);
        }
        // Also reached by a value that a first-group key read into key.
        if (auto const *entry = settings_keys::find(settings_keys::second_group(), key)) {
            // The first-group reader may have replaced the key, so the new one must pass the
            // refusal check again.
            if (from != origin::scenario || !refuse_in_scenario(parser, key)) {
                entry->read(*this, parser, key);
            }
        }
    } while (!key.empty() && key != "endconfig");

    // Done after the loop, so a traction key can't switch these back on by coming later.
    if (!loadtraction) {
        enabletraction = false;
        livetraction = false;
    }
    if (vr_enabled) {
        gfx_skippipeline = false;
        vsync = false;
    }
    if (pause_flags != 0) {
        feedback_pause_state = 290;
    }
    notify_feedback_mode(feedbackmode, feedbackport);
}

bool sim_settings::parse_gfx_entry(cParser &parser, std::string const &key) {
    auto const *entry = settings_keys::find(settings_keys::gfx_group(), key);
    if (entry == nullptr) {
        return false;
    }
    // The reader gets a copy, so whatever it writes there can't change the key the loop tests for
    // its end.
    std::string unused_key = key;
    entry->read(*this, parser, unused_key);
    return true;
}
