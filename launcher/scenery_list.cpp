// The scenario scan: titles, pictures and links from the "//$" comment lines, trainsets from the tokens.
#include "launcher/scenery_list.h"

#include <algorithm>
#include <climits>
#include <map>

#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "launcher/directory_walk.h"
#include "launcher/skin_database.h"
#include "platform/mapped_file.h"

namespace ui {

namespace {

// Builds the launcher's scenario list by going over each chosen ".scn" file twice. The first pass
// runs the token parser, which finds the trainsets and resolves their vehicles against the skin
// database; the second goes through the raw lines of the main file for the "//$" texts. Both fill
// scenarios.back(), and read_lines, written by the first pass, tells the second which trainset a
// description line falls in, so the order is clear, parse, then read comments. The skin database
// has to be loaded before the scan, as a vehicle it does not hold stays unresolved.
char const *const delimiters = "\n\r\t ;";
// views compare their sizes first: the scan tests every token of a file against "trainset"
constexpr std::string_view trainset_word = "trainset";
constexpr std::string_view end_trainset_word = "endtrainset";
constexpr std::string_view node_word = "node";
constexpr std::string_view end_dynamic_word = "enddynamic";
constexpr std::uint32_t coupler_flag_bit = 0x80;

// Above INT_MAX a line number stops there, and below zero it becomes -1, the mark of a trainset
// without a usable line in the main file.
int line_key(std::int64_t line) { return static_cast<int>(std::clamp<std::int64_t>(line, -1, INT_MAX)); }

std::string token_as_typed(cParser &parser) { return parser.take_string(false, delimiters); }
std::string token_lowered(cParser &parser) { return parser.take_string(true, delimiters); }

// "c" or "c.parameters"; a negative c means -c with the flag bit, as the loader reads it.
void read_coupling(std::string const &text, dynamic_desc &vehicle)
{
    // Only the first dot splits, so further dots stay in the parameters; without one, substr(0,
    // npos) below takes the whole text. "-3.ab.c" gives coupling 3 | 0x80 = 131 and parameters
    // "ab.c".
    auto const dot = text.find('.');
    if (dot != std::string::npos) {
        vehicle.parameters = text.substr(dot + 1);
    }
    auto const value = token_to_int(text.substr(0, dot));
    if (value < 0) {
        // INT_MIN has no positive counterpart in int and negating it would overflow, so INT_MAX is
        // used for it.
        vehicle.coupling = (value == INT_MIN ? static_cast<std::uint32_t>(INT_MAX) : static_cast<std::uint32_t>(-value)) |
                           coupler_flag_bit;
    } else {
        vehicle.coupling = static_cast<std::uint32_t>(value);
    }
}

// The load and destination after the coupling, read as the loader reads them; consumes the
// entry's "enddynamic".
void read_load_and_destination(cParser &parser, dynamic_desc &vehicle)
{
    auto const count = token_as_typed(parser);
    if (count.empty() || to_lower_copy(count) == end_dynamic_word) {
        return;
    }
    vehicle.load_count = token_to_int(count);
    // A count of 0 has no load type after it: the next token already belongs to the destination
    // part. When the type is missing the count goes back to 0, so a count is not left without its
    // type.
    if (vehicle.load_count != 0) {
        auto type = token_lowered(parser);
        if (type.empty() || type == end_dynamic_word) {
            vehicle.load_count = 0;
            return;
        }
        vehicle.load_type = std::move(type);
    }
    // One extra token is the destination; the loader's own form puts a filler before it.
    std::vector<std::string> rest;
    // Runs on to "enddynamic" however many tokens are left, so the caller continues right after
    // the vehicle. Two tokens are enough to keep: "x" gives "x", while "x y" and "x y z" both give
    // "y".
    for (auto token = token_lowered(parser); !token.empty() && token != end_dynamic_word; token = token_lowered(parser)) {
        if (rest.size() < 2) {
            rest.push_back(std::move(token));
        }
    }
    if (!rest.empty()) {
        vehicle.destination = rest.back();
    }
}

void resolve_vehicle(skin_database const &database, cParser &parser, std::string const &key, std::string const &skin,
                     dynamic_desc &vehicle)
{
    // An unknown type or skin is logged and leaves its pointer null; the vehicle stays in the
    // trainset. The first skin of the name wins. Both sides of the comparison went through
    // skin_name_of, so case and extension do not matter.
    vehicle.vehicle = database.find_vehicle(key);
    if (vehicle.vehicle == nullptr) {
        report_error("vehicle type not found: " + key + ", file: " + parser.current_file_name(), log_types::file);
        return;
    }
    for (auto const &candidate : vehicle.vehicle->skins) {
        if (candidate->skin == skin) {
            vehicle.skin = candidate;
            return;
        }
    }
    if (skin != "none") {
        report_error("skin not found: " + skin + ", vehicle type: " + key + ", file: " + parser.current_file_name(), log_types::file);
    }
}

// The directory joined with the model name as a path joins them.
std::string vehicle_key(std::string directory, std::string const &model)
{
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    return directory + model;
}

// Tokens up to the next "node" or "endtrainset", or the end of input; returns the one it stopped at.
std::string skip_to_next_node(cParser &parser)
{
    auto token = token_lowered(parser);
    // The empty token is the end of input; without that test a file lacking the closing word would
    // keep this loop running forever.
    while (!token.empty() && token != node_word && token != end_trainset_word) {
        token = token_lowered(parser);
    }
    return token;
}

std::string without_trailing_cr(std::string_view value)
{
    if (!value.empty() && value.back() == '\r') {
        value.remove_suffix(1);
    }
    return std::string(value);
}

// "lang target label": the label keeps the blank before it.
std::pair<std::string, std::string> read_link(std::string_view value)
{
    auto const skip_blanks = [&value] {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
    };
    auto const take_word = [&value] {
        // npos is the largest value of its type, so min picks the nearer blank and stays npos when
        // there is none; the word is then all that remains.
        auto const end = std::min(value.find(' '), value.find('\t'));
        auto const word = value.substr(0, end);
        value.remove_prefix(word.size());
        return std::string(word);
    };
    skip_blanks();
    take_word();
    skip_blanks();
    auto target = take_word();
    // The language and target are already cut off the front of value, so the rest is the label:
    // "pl a.html Help" gives "a.html" and " Help".
    return {std::move(target), win1250_to_utf8(value)};
}

} // namespace

void scenery_list::scan_directory()
{
    std::vector<directory_entry> entries;
    std::string error;
    auto const complete = read_sorted_directory("scenery", entries, error);
    for (auto const &entry : entries) {
        auto const name = entry.path.filename();
        auto const text = name.string();
        if (text.starts_with('$') || !text.ends_with(".scn")) {
            continue;
        }
        read_scenario(name);
    }
    std::stable_sort(scenarios.begin(), scenarios.end(),
                     [](scenery_desc const &a, scenery_desc const &b) { return a.path < b.path; });
    if (!complete) {
        report_error("Bad file: scenario scan stopped: " + error, log_types::file);
    }
}

void scenery_list::read_scenario(std::filesystem::path const &path)
{
    scenarios.emplace_back();
    scenarios.back().path = path;
    // The entries pair with the scenario's trainsets by index, so those of the file read before
    // have to go.
    read_lines.clear();
    {
        cParser parser(path.generic_string(), cParser::source_kind::file, "scenery/");
        std::string token;
        while (parser.fetch_tokens(1, true, delimiters)) {
            parser.pop_string(token);
            if (token == trainset_word) {
                read_trainset(parser);
            }
        }
    }
    // Needs all trainsets of the file, hence after the parse. It changes first_line alone, and
    // read_comments goes by read_lines, so a trainset that will not be written still gets its
    // description.
    release_shared_lines();
    read_comments();
}

void scenery_list::read_trainset(cParser &parser)
{
    // back() needs an element, so a call with an empty list puts the trainset into a blank
    // scenario.
    if (scenarios.empty()) {
        scenarios.emplace_back();
    }
    // a missing "endtrainset": the loader closes this one and opens the next
    while (read_one_trainset(parser) == trainset_word) {
    }
}

// Reads the name, track and two numbers, then "node" entries until some other word turns up. That
// word is returned so that read_trainset can tell a new "trainset" from an end.
std::string scenery_list::read_one_trainset(cParser &parser)
{
    auto &trainsets = scenarios.back().trainsets;
    trainsets.emplace_back();
    auto &trainset = trainsets.back();
    trainset.first_line = line_key(parser.own_line_number());
    trainset.name = token_lowered(parser);
    trainset.track = token_lowered(parser);
    trainset.value1 = token_to_float(token_lowered(parser));
    trainset.value2 = token_to_float(token_lowered(parser));
    bool replaceable = true;

    auto token = token_lowered(parser);
    while (token == node_word) {
        auto &vehicle = trainset.vehicles.emplace_back();
        // Two tokens stand between "node" and the name; they are dropped, but must be taken to
        // keep the later ones in step.
        token_lowered(parser);
        token_lowered(parser);
        vehicle.name = token_as_typed(parser);
        if (token_lowered(parser) != "dynamic") {
            // the loader would read this node its own way: keep the file's text
            replaceable = false;
            // The entry stays in vehicles with nothing but its name set, and reading resumes at
            // the next "node".
            token = skip_to_next_node(parser);
            continue;
        }
        auto directory = token_as_typed(parser);
        auto const skin = skin_name_of(token_as_typed(parser));
        auto const model = to_lower_copy(token_as_typed(parser));
        vehicle.value = token_to_float(token_as_typed(parser));
        vehicle.occupancy = token_as_typed(parser);
        read_coupling(token_as_typed(parser), vehicle);
        // Has to come before the key is built, as database keys are joined with '/': "a\b" with
        // model "Loco" is looked up as "a/b/loco".
        replace_backslashes(directory);
        auto const key = vehicle_key(to_lower_copy(directory), model);
        resolve_vehicle(*database, parser, key, skin, vehicle);
        read_load_and_destination(parser, vehicle);
        token = token_lowered(parser);
    }
    // Taken after the closing word was read, so the span includes its line. read_lines stores the
    // span before first_line may turn to -1 below.
    trainset.last_line = line_key(parser.own_line_number());
    read_lines.push_back({trainset.first_line, trainset.last_line});
    if (!replaceable) {
        trainset.first_line = -1;
    }
    return token;
}

void scenery_list::release_shared_lines()
{
    auto &trainsets = scenarios.back().trainsets;
    std::map<int, int> starts;
    for (auto const &trainset : trainsets) {
        ++starts[trainset.first_line];
    }
    for (auto &trainset : trainsets) {
        if (starts[trainset.first_line] > 1) {
            trainset.first_line = -1;
        }
    }
}

void scenery_list::read_comments()
{
    auto &scenery = scenarios.back();
    platform::mapped_file file;
    if (!file.open((std::filesystem::path("scenery") / scenery.path).string())) {
        return;
    }
    auto const bytes = file.bytes();
    std::string_view rest(reinterpret_cast<char const *>(bytes.data()), bytes.size());
    int number = 0;
    while (!rest.empty()) {
        auto const end = rest.find('\n');
        auto const line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Counts skipped lines too, starting from 1, since the number is compared with the
        // parser's line numbers in read_lines.
        ++number;
        // The letter is at index 3 and the value starts at 5, after one separator, so six
        // characters are the least that carry a value. "//$i a.jpg" gives the image
        // "scenery/images/a.jpg".
        if (line.size() < 6 || !line.starts_with("//$")) {
            continue;
        }
        auto const value = without_trailing_cr(line.substr(5));
        switch (line[3]) {
        case 'i':
            scenery.image = "scenery/images/" + value;
            break;
        case 'n':
            scenery.name = win1250_to_utf8(value);
            break;
        case 'd':
            // Description lines add up, whereas a repeated image or name line replaces the one
            // before.
            scenery.description += win1250_to_utf8(value) + '\n';
            break;
        case 'f':
            scenery.links.push_back(read_link(value));
            break;
        case 'o':
            for (std::size_t i = 0; i < scenery.trainsets.size() && i < read_lines.size(); ++i) {
                if (read_lines[i].first > 0 && read_lines[i].first <= number && read_lines[i].last >= number) {
                    scenery.trainsets[i].description = win1250_to_utf8(value);
                }
            }
            break;
        default:
            break;
        }
    }
}

} // namespace ui
