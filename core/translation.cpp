// Reading the .po translation file, the cached lookups and the built-in label tables.
#include "core/translation.h"

#include <fstream>
#include <istream>
#include <vector>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"

namespace {

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The character an escape stands for; false when the escape gives nothing.
bool simple_escape(char c, char &out) {
    switch (c) {
    case '"': out = '"'; return true;
    case '\'': out = '\''; return true;
    case '?': out = '?'; return true;
    case '\\': out = '\\'; return true;
    case 'n': out = '\n'; return true;
    case 'r': out = '\r'; return true;
    case 't': out = '\t'; return true;
    default: return false;
    }
}

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

void copy_while(std::string_view format, std::size_t &at, std::string_view allowed, std::string &out) {
    while (at < format.size() && is_one_of(format[at], allowed)) {
        out += format[at++];
    }
}

// The conversions of a printf format ("%d", "%.2f" ...), flags removed; "!" marks a broken one.
std::vector<std::string> conversion_list(std::string_view format) {
    std::vector<std::string> list;
    std::size_t at = 0;
    while ((at = format.find('%', at)) != std::string_view::npos) {
        ++at;
        if (at < format.size() && format[at] == '%') {
            ++at;
            continue;
        }
        std::string spec;
        auto digits_end = at;
        while (digits_end < format.size() && format[digits_end] >= '0' && format[digits_end] <= '9') {
            ++digits_end;
        }
        if (digits_end > at && digits_end < format.size() && format[digits_end] == '$' && format[at] != '0') {
            spec.append(format.substr(at, digits_end + 1 - at));
            at = digits_end + 1;
        }
        while (at < format.size() && is_one_of(format[at], "-+ #0'")) {
            ++at;
        }
        copy_while(format, at, "0123456789*$", spec);
        if (at < format.size() && format[at] == '.') {
            spec += format[at++];
            copy_while(format, at, "0123456789*$", spec);
        }
        copy_while(format, at, "hlLqjzt", spec);
        if (at < format.size() && is_one_of(format[at], "diouxXeEfFgGaAcspn")) {
            spec += format[at++];
        } else {
            spec = "!";
        }
        list.push_back(std::move(spec));
    }
    return list;
}

std::unordered_map<std::string, std::string> const &cab_control_labels() {
    static std::unordered_map<std::string, std::string> const labels{
        {"mainctrl:", "master controller"},
        {"jointctrl:", "master controller"},
        {"scndctrl:", "second controller"},
        {"shuntmodepower:", "shunt mode power"},
        {"tempomat_sw:", "cruise control"},
        {"tempomatoff_sw:", "cruise control"},
        {"speedinc_bt:", "cruise control (speed)"},
        {"speeddec_bt:", "cruise control (speed)"},
        {"speedbutton0:", "cruise control (speed)"},
        {"speedbutton1:", "cruise control (speed)"},
        {"speedbutton2:", "cruise control (speed)"},
        {"speedbutton3:", "cruise control (speed)"},
        {"speedbutton4:", "cruise control (speed)"},
        {"speedbutton5:", "cruise control (speed)"},
        {"speedbutton6:", "cruise control (speed)"},
        {"speedbutton7:", "cruise control (speed)"},
        {"speedbutton8:", "cruise control (speed)"},
        {"speedbutton9:", "cruise control (speed)"},
        {"speedctrlpowerinc_bt:", "cruise control (power)"},
        {"speedctrlpowerdec_bt:", "cruise control (power)"},
        {"distancecounter_sw:", "distance counter"},
        {"dirkey:", "reverser"},
        {"dirbackward_bt:", "reverser"},
        {"dirforward_bt:", "reverser"},
        {"dirneutral_bt:", "reverser"},
        {"brakectrl:", "train brake"},
        {"universalbrake1_bt:", "train brake"},
        {"universalbrake2_bt:", "train brake"},
        {"universalbrake3_bt:", "train brake"},
        {"localbrake:", "independent brake"},
        {"manualbrake:", "manual brake"},
        {"alarmchain:", "emergency brake"},
        {"brakeprofile_sw:", "brake acting speed"},
        {"brakeprofileg_sw:", "brake acting speed: cargo"},
        {"brakeprofiler_sw:", "brake acting speed: rapid"},
        {"brakeopmode_sw:", "brake operation mode"},
        {"maxcurrent_sw:", "motor overload relay threshold"},
        {"waterpump_sw:", "water pump"},
        {"waterpumpbreaker_sw:", "water pump breaker"},
        {"waterheater_sw:", "water heater"},
        {"waterheaterbreaker_sw:", "water heater breaker"},
        {"watercircuitslink_sw:", "water circuits link"},
        {"fuelpump_sw:", "fuel pump"},
        {"oilpump_sw:", "oil pump"},
        {"motorblowersfront_sw:", "motor blowers A"},
        {"motorblowersrear_sw:", "motor blowers B"},
        {"motorblowersalloff_sw:", "all motor blowers"},
        {"coolingfans_sw:", "cooling fans"},
        {"main_off_bt:", "line breaker"},
        {"main_on_bt:", "line breaker"},
        {"main_sw:", "line breaker"},
        {"security_reset_bt:", "alerter"},
        {"releaser_bt:", "independent brake releaser"},
        {"sand_bt:", "sandbox"},
        {"antislip_bt:", "wheelspin brake"},
        {"horn_bt:", "horn"},
        {"hornlow_bt:", "low tone horn"},
        {"hornhigh_bt:", "high tone horn"},
        {"whistle_bt:", "whistle"},
        {"fuse_bt:", "motor overload relay reset"},
        {"converterfuse_bt:", "converter overload relay reset"},
        {"stlinoff_bt:", "motor connectors"},
        {"doorleftpermit_sw:", "left door (permit)"},
        {"doorrightpermit_sw:", "right door (permit)"},
        {"doorpermitpreset_sw:", "door (permit)"},
        {"door_left_sw:", "left door"},
        {"door_right_sw:", "right door"},
        {"doorlefton_sw:", "left door (open)"},
        {"doorrighton_sw:", "right door (open)"},
        {"doorleftoff_sw:", "left door (close)"},
        {"doorrightoff_sw:", "right door (close)"},
        {"doorallon_sw:", "all doors (open)"},
        {"dooralloff_sw:", "all doors (close)"},
        {"doorstep_sw:", "doorstep"},
        {"doormode_sw:", "door control mode"},
        {"departure_signal_bt:", "departure signal"},
        {"upperlight_sw:", "upper headlight"},
        {"leftlight_sw:", "left headlight"},
        {"rightlight_sw:", "right headlight"},
        {"dimheadlights_sw:", "headlights dimmer"},
        {"leftend_sw:", "left marker light"},
        {"rightend_sw:", "right marker light"},
        {"lights_sw:", "light pattern"},
        {"rearupperlight_sw:", "rear upper headlight"},
        {"rearleftlight_sw:", "rear left headlight"},
        {"rearrightlight_sw:", "rear right headlight"},
        {"rearleftend_sw:", "rear left marker light"},
        {"rearrightend_sw:", "rear right marker light"},
        {"compressor_sw:", "compressor"},
        {"compressorlocal_sw:", "local compressor"},
        {"converter_sw:", "converter"},
        {"converteroff_sw:", "converter"},
        {"converterlocal_sw:", "local converter"},
        {"radio_sw:", "radio"},
        {"radiochannel_sw:", "radio channel"},
        {"radiochannelprev_sw:", "radio channel"},
        {"radiochannelnext_sw:", "radio channel"},
        {"radiotest_sw:", "radiostop test"},
        {"radiostop_sw:", "radiostop"},
        {"radiocall3_sw:", "radio call 3"},
        {"radiovolume_sw:", "radio volume"},
        {"radiovolumenext_sw:", "radio volume"},
        {"radiovolumeprev_sw:", "radio volume"},
        {"pantfront_sw:", "pantograph A"},
        {"pantfrontoff_sw:", "pantograph A"},
        {"pantrear_sw:", "pantograph B"},
        {"pantrearoff_sw:", "pantograph B"},
        {"pantalloff_sw:", "all pantographs"},
        {"pantselected_sw:", "selected pantograph"},
        {"pantselectedoff_sw:", "selected pantograph"},
        {"pantselect_sw:", "selected pantograph"},
        {"pantvalves_sw:", "selected pantograph"},
        {"pantcompressor_sw:", "pantograph compressor"},
        {"pantcompressorvalve_sw:", "pantograph 3 way valve"},
        {"trainheating_sw:", "heating"},
        {"signalling_sw:", "braking indicator"},
        {"door_signalling_sw:", "door locking"},
        {"nextcurrent_sw:", "current indicator source"},
        {"instrumentlight_sw:", "instrument light"},
        {"dashboardlight_sw:", "dashboard light"},
        {"timetablelight_sw:", "timetable light"},
        {"cablight_sw:", "interior light"},
        {"cablightdim_sw:", "interior light dimmer"},
        {"compartmentlights_sw:", "compartment lights"},
        {"compartmentlightsoff_sw:", "compartment lights"},
        {"compartmentlightson_sw:", "compartment lights"},
        {"couplingdisconnect_sw:", "coupling"},
        {"battery_sw:", "battery"},
        {"batteryon_sw:", "battery"},
        {"batteryoff_sw:", "battery"},
        {"epbrake_bt:", "ep brake"},
        {"relayreset1_bt:", "relay reset"},
        {"relayreset2_bt:", "relay reset"},
        {"relayreset3_bt:", "relay reset"},
        {"springbrakeoff_bt:", "spring brake"},
        {"springbrakeon_bt:", "spring brake"},
        {"springbraketoggle_bt:", "spring brake"},
        {"universal0:", "interactive part"},
        {"universal1:", "interactive part"},
        {"universal2:", "interactive part"},
        {"universal3:", "interactive part"},
        {"universal4:", "interactive part"},
        {"universal5:", "interactive part"},
        {"universal6:", "interactive part"},
        {"universal7:", "interactive part"},
        {"universal8:", "interactive part"},
        {"universal9:", "interactive part"},
    };
    return labels;
}

std::unordered_map<int, std::string> const &coupling_names() {
    static std::unordered_map<int, std::string> const names{
        {0, "faux"},           {1, "coupler"},      {2, "brake hose"},   {4, "control"},
        {8, "high voltage"},   {16, "gangway"},     {32, "main hose"},   {64, "heating"},
        {128, "permanent"},    {256, "power 24V"},  {512, "power 110V"}, {1024, "power 3x400V"},
    };
    return names;
}

} // namespace

void translation_table::init() {
    auto const path = "lang/" + global_settings().lang + ".po";
    std::ifstream input;
    auto const resolved = resolve_file_path(path);
    if (!resolved.empty()) {
        input.open(resolved, std::ios::binary);
    }
    if (!input.is_open()) {
        write_log_str("translation: cannot open lang file: " + path, log_types::generic);
        return;
    }
    while (parse_po(input)) {
    }
    write_log_str("translation: " + std::to_string(entries_.size()) + " strings loaded", log_types::generic);
}

bool translation_table::parse_po(std::istream &input) {
    std::string msgctxt;
    std::string msgid;
    std::string msgstr;
    std::string *field = nullptr;

    auto const store = [&] {
        if (msgid.empty() || msgstr.empty()) {
            return;
        }
        auto key = msgctxt.empty() ? msgid : msgctxt + context_separator + msgid;
        if (entries_.emplace(std::move(key), std::move(msgstr)).second) {
            lookup_cache_.clear(); // a lookup made before may now have a translation
        }
    };

    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.front() == '#') {
            continue;
        }
        // Only the beginning counts: "msgid_plural" adds to msgid, "msgstr[1]" to msgstr.
        if (line.starts_with("msgid")) {
            field = &msgid;
        } else if (line.starts_with("msgstr")) {
            field = &msgstr;
        } else if (line.starts_with("msgctxt")) {
            field = &msgctxt;
        }
        // A lone carriage return ends an entry like a blank line.
        if (line.size() <= 1 || field == nullptr) {
            store();
            return true;
        }
        *field += unquote(line);
    }
    store();
    return false;
}

std::string translation_table::unquote(std::string_view line) {
    std::string text;
    bool inside = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
        auto const c = line[at];
        if (c == '"') {
            inside = !inside;
            continue;
        }
        if (!inside) {
            continue;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++at >= line.size()) {
            break;
        }
        auto const escaped = line[at];
        char plain;
        if (simple_escape(escaped, plain)) {
            text += plain;
        } else if (escaped == 'x' && at + 2 < line.size() && hex_digit_value(line[at + 1]) >= 0 &&
                   hex_digit_value(line[at + 2]) >= 0) {
            text += static_cast<char>(hex_digit_value(line[at + 1]) * 16 + hex_digit_value(line[at + 2]));
            at += 2;
        }
        // Any other escape, and "\x" without two hex digits, gives nothing.
    }
    return text;
}

char const *translation_table::lookup_cstr(char const *text, bool use_cache) {
    if (use_cache) {
        auto const cached = lookup_cache_.find(text);
        if (cached != lookup_cache_.end() && cached->second.text == text) {
            return cached->second.result;
        }
    }
    auto const found = entries_.find(text);
    char const *result = found == entries_.end() ? text : found->second.c_str();
    if (use_cache) {
        lookup_cache_.insert_or_assign(text, cached_lookup{text, result});
    }
    return result;
}

std::string const &translation_table::lookup(std::string const &text, bool use_cache) {
    auto const found = entries_.find(text);
    return found == entries_.end() ? text : found->second;
}

char const *translation_table::lookup_format(char const *format, bool use_cache) {
    auto const *translated = lookup_cstr(format, use_cache);
    if (translated != format && conversion_list(translated) != conversion_list(format)) {
        return format;
    }
    return translated;
}

std::string translation_table::cab_control_label(std::string const &control_name) {
    if (control_name.empty()) {
        return {};
    }
    auto const &labels = cab_control_labels();
    auto const found = labels.find(control_name);
    if (found == labels.end()) {
        return {};
    }
    return lookup(found->second);
}

std::string const &translation_table::coupling_name(int flag) {
    static std::string const unknown = "unknown";
    auto const &names = coupling_names();
    auto const found = names.find(flag);
    return lookup(found == names.end() ? unknown : found->second);
}

translation_table &global_translation_table() {
    static translation_table table;
    return table;
}
