// Fuzz target: vehicle-file lines through the key lookup, every typed read and the name decoders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"

namespace {

std::vector<std::string_view> split(std::string_view text, char delimiter) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto const end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The text before '=' of every word: what a section reader would ask for.
std::vector<std::string_view> keys_of(std::string_view line) {
    std::vector<std::string_view> keys;
    for (auto const word : split(line, ' ')) {
        auto const equals = word.find('=');
        if (equals != std::string_view::npos) {
            keys.push_back(word.substr(0, equals));
        }
    }
    return keys;
}

void decode_all(std::string_view value) {
    decode_category(value);
    decode_train_type(value);
    decode_engine_type(value);
    decode_coupler_type(value);
    decode_brake_valve(value);
    decode_brake_handle(value);
    decode_local_brake_handle(value);
    decode_brake_delays(value);
    decode_anti_slip(value, true);
    decode_brake_material(value);
    decode_start_mode(value);
    decode_power_source_kind(value);
    decode_auto_relay(value);
    count_axles(value);
}

void read_all(std::string_view key, std::string_view line, std::string_view default_text) {
    std::string const value = fiz_value_of_key(key, line);
    if (value.find(' ') != std::string::npos || value.size() > line.size()) {
        __builtin_trap();
    }
    bool const present = !value.empty();
    int i = 0;
    long l = 0;
    float f = 0.f;
    double d = 0.0;
    std::string s;
    bool b = false;
    if (fiz_read_int(i, key, line, default_text) != present || fiz_read_long(l, key, line, default_text) != present ||
        fiz_read_float(f, key, line, default_text) != present ||
        fiz_read_double(d, key, line, default_text) != present ||
        fiz_read_string(s, key, line, default_text) != present || fiz_read_bool(b, key, line, default_text) != present) {
        __builtin_trap();
    }
    // a long read keeps to the 32-bit range
    if (l > INT32_MAX || l < INT32_MIN) {
        __builtin_trap();
    }
    // the text read is the value's first white-space-delimited word (tabs are no blanks here)
    if (present && value.find(s) == std::string::npos) {
        __builtin_trap();
    }
    decode_all(value);
}

} // namespace

// The first line holds further keys and the default texts; every later line is a section line.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    static bool const quiet = [] {
        // unknown categories are logged; keep the log out of the working directory
        global_settings().debuglog = 0;
        return true;
    }();
    (void)quiet;
    std::string_view const text(reinterpret_cast<char const *>(data), size);
    auto const lines = split(text, '\n');
    // bounded so that one input stays linear in its size
    auto extra = split(lines.front(), ' ');
    extra.resize(std::min<std::size_t>(extra.size(), 16));
    for (std::size_t n = 1; n < lines.size(); ++n) {
        auto const line = lines[n];
        auto keys = keys_of(line);
        keys.resize(std::min<std::size_t>(keys.size(), 64));
        keys.insert(keys.end(), extra.begin(), extra.end());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            read_all(keys[k], line, extra[k % extra.size()]);
        }
    }
    return 0;
}
