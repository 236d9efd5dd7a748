// The skin database: the "textures.txt" line parsers and the walk over "dynamic/".
#include "launcher/skin_database.h"

#include <algorithm>

#include "core/logs.h"
#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "launcher/directory_walk.h"
#include "platform/mapped_file.h"

namespace ui {

namespace {

// Reads each "textures.txt" under "dynamic/" into vehicles, skins, links and thumbnails, and also
// parses and applies the launcher's skin search. load() hands a file to read_text, which sets
// current_directory and passes it on line by line; parse_line picks the parser by the leading
// mark. Lines depend on their order, since a '!' line sets current_type for the vehicles first
// named after it. All parsers get their vehicles from find_or_add_vehicle, so a name may appear in
// a link before its own skin line. Searches use the search_key prepared while the skins are read.
constexpr std::string_view thumbnail_folder = "textures/mini/";
// how far the link line looks for the comma after its number
constexpr std::size_t link_comma_reach = 1000;

// Comma-separated fields as a line reader takes them: an empty rest has no more fields.
class field_reader {
public:
    // Only the view is stored, so the text has to outlive the reader.
    explicit field_reader(std::string_view text) : text(text) {}

    bool next(std::string &field)
    {
        // at never passes the end of the text. "a,,b" yields "a", "" and "b", but "a," yields just
        // "a", since nothing follows the last comma. The field is cleared at the end so that
        // next_or_empty returns an empty string.
        if (at >= text.size()) {
            field.clear();
            return false;
        }
        auto const comma = text.find(',', at);
        auto const end = comma == std::string_view::npos ? text.size() : comma;
        field.assign(text.substr(at, end - at));
        at = comma == std::string_view::npos ? text.size() : comma + 1;
        return true;
    }
    std::string next_or_empty()
    {
        std::string field;
        next(field);
        return field;
    }
    void skip_past_comma(std::size_t reach)
    {
        // With no comma within reach the position moves to the limit itself, so the next field
        // starts there, or there is none if the text has ended.
        auto const limit = std::min(text.size(), at + reach);
        auto const comma = text.substr(0, limit).find(',', at);
        at = comma == std::string_view::npos ? limit : comma + 1;
    }
    void skip_leading_integer()
    {
        // Skips blanks, one sign and the digits, stopping at what follows: in "  -12,x" it ends at
        // index 5, the comma.
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            ++at;
        }
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
    }

private:
    std::string_view text;
    std::size_t at = 0;
};

vehicle_type type_of_letter(char letter)
{
    // A letter's position is its type number, so the order of both strings matters: 'e' is 0, 't'
    // is 7, a capital is 8, and 'c' to 'f' in the second string are 9 to 13.
    constexpr std::string_view letters = "espazrdt";
    if (auto const found = letters.find(letter); found != std::string_view::npos) {
        return static_cast<vehicle_type>(found);
    }
    if (letter >= 'A' && letter <= 'Z') {
        return 8;
    }
    constexpr std::string_view later = "cbohf";
    if (auto const found = later.find(letter); found != std::string_view::npos) {
        return static_cast<vehicle_type>(9 + found);
    }
    return vehicle_type_unknown;
}

// The integer after the date's second '.'; -1 without one or without digits there.
int maintenance_year(std::string const &date)
{
    if (date.empty() || date == "?") {
        return -1;
    }
    auto const first = date.find('.');
    // Without a first '.', npos is carried over to second, so a single test covers both.
    // "12.05.2019" gives 2019; "05.2019" gives -1.
    auto const second = first == std::string::npos ? first : date.find('.', first + 1);
    if (second == std::string::npos) {
        return -1;
    }
    auto rest = date.substr(second + 1);
    auto const start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return -1;
    }
    auto digit = start;
    if (rest[digit] == '-' || rest[digit] == '+') {
        ++digit;
    }
    // A digit is required before the conversion, so that text such as "1.2.x" counts as having no
    // year whatever token_to_int makes of it.
    if (digit >= rest.size() || rest[digit] < '0' || rest[digit] > '9') {
        return -1;
    }
    return token_to_int(rest);
}

std::string_view without_trailing_blank(std::string_view value)
{
    // Takes off one blank at most: "a  " keeps its first one.
    if (!value.empty() && value.back() == ' ') {
        value.remove_suffix(1);
    }
    return value;
}

std::string folded(std::filesystem::path const &path) { return to_lower_copy(path.generic_string()); }

} // namespace

std::string skin_name_of(std::string_view text)
{
    auto name = to_lower_copy(text);
    auto const dot = name.rfind('.');
    // Cuts the extension, as in "Red.mat" to "red", unless the last dot directly follows another,
    // so "../x" stays whole. Skin lines and scenario tokens both pass through here, which makes
    // their names comparable.
    if (dot != std::string::npos && !(dot > 0 && name[dot - 1] == '.')) {
        name.erase(dot);
    }
    return name;
}

std::string vehicle_data_directory(vehicle_desc const &vehicle) { return vehicle.path.parent_path().generic_string(); }

std::string vehicle_model_name(vehicle_desc const &vehicle) { return vehicle.path.filename().stem().string(); }

std::string vehicle_type_text(vehicle_desc const *vehicle)
{
    if (vehicle == nullptr) {
        return {};
    }
    return (vehicle->path.parent_path() / vehicle->path.filename().stem()).generic_string();
}

skin_database::~skin_database()
{
    // Links let vehicles refer to one another, even in a circle. Emptying both lists first means
    // they cannot keep each other alive through them once the map is gone. A vehicle that a
    // trainset still shares loses its links as well.
    for (auto &[path, vehicle] : vehicles) {
        vehicle->links.clear();
        vehicle->pair_links.clear();
    }
}

void skin_database::load()
{
    walk_directory_tree("dynamic", [this](std::filesystem::path const &file, std::filesystem::path const &relative) {
        if (file.filename() != "textures.txt") {
            return;
        }
        platform::mapped_file input;
        if (!input.open(file.string())) {
            return;
        }
        auto const bytes = input.bytes();
        // The view points into the mapped file, so the parsing is done while input is still open.
        read_text(std::string_view(reinterpret_cast<char const *>(bytes.data()), bytes.size()), relative.parent_path());
    }, "Bad file: skin database scan stopped: ");
}

void skin_database::read_text(std::string_view text, std::filesystem::path const &directory)
{
    // Vehicle names in the text are relative to this directory. current_type is not touched here:
    // it stays as the last '!' line left it.
    current_directory = directory;
    while (!text.empty()) {
        auto const end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The length is tested before a '\r' is taken off, which also guarantees that back() has a
        // character to look at.
        if (line.size() < 3) {
            continue;
        }
        if (line.back() == '\r') {
            line.remove_suffix(1);
        }
        parse_line(line);
    }
}

std::shared_ptr<vehicle_desc> skin_database::find_or_add_vehicle(std::string_view name)
{
    // The name is lowered but the directory keeps its case: "Loco" in "A/B" is stored as
    // "A/B/loco" and indexed as "a/b/loco". Type and path are set when the entry is created; a
    // later mention returns it unchanged.
    std::filesystem::path key((current_directory / to_lower_copy(name)).generic_string());
    auto found = vehicles.find(key);
    if (found != vehicles.end()) {
        return found->second;
    }
    auto vehicle = std::make_shared<vehicle_desc>();
    vehicle->type = current_type;
    vehicle->path = key;
    vehicles.emplace(key, vehicle);
    // emplace keeps an existing entry, so of two directories that differ only in case the first
    // one read is found by find_vehicle.
    folded_index.emplace(folded(key), vehicle);
    return vehicle;
}

std::shared_ptr<vehicle_desc> skin_database::find_vehicle(std::string_view key) const
{
    auto const found = folded_index.find(to_lower_copy(key));
    return found == folded_index.end() ? nullptr : found->second;
}

void skin_database::parse_line(std::string_view line)
{
    // The comment is split off first, so a '=' inside it does not count as a separator. Its data
    // is parsed once and shared by the skins of the line.
    auto const comment_at = line.find("//");
    auto const content = line.substr(0, comment_at);
    std::shared_ptr<skin_meta> meta;
    if (comment_at != std::string_view::npos) {
        meta = parse_skin_meta(line.substr(comment_at));
    }
    auto const pieces = split_string(content, '=');
    if (pieces.size() < 2) {
        return;
    }
    std::string_view const key = pieces.front();
    // Each piece after the first is handled as a value of the same key, so "k=a=b" is treated like
    // "k=a" followed by "k=b".
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        auto const value = without_trailing_blank(pieces[i]);
        if (line.starts_with('!')) {
            parse_type_line(value);
        } else if (line.starts_with("**")) {
            // Has to be tested before the single '*', which such a line also starts with. The mark
            // itself is cut off the key.
            parse_pair_link_line(key.substr(2), value);
        } else if (line.starts_with('*')) {
            parse_link_line(key.substr(1), value);
        } else if (line.starts_with('@')) {
            find_or_add_vehicle(key.substr(1))->marked = !value.empty() && value.front() == '1';
        } else {
            parse_skin_line(key, value, meta);
        }
    }
}

void skin_database::parse_type_line(std::string_view value)
{
    // Reset first, so a '!' line without a letter leaves the vehicles after it with the unknown
    // type.
    current_type = vehicle_type_unknown;
    field_reader fields(value);
    auto const letter = fields.next_or_empty();
    if (letter.empty()) {
        return;
    }
    current_type = type_of_letter(letter.front());
    // Only the first line for a type sets its thumbnail; emplace ignores later ones. "e,Abc" gives
    // type 0 the picture "textures/mini/abc".
    type_thumbnails.emplace(current_type, std::string(thumbnail_folder) + to_lower_copy(fields.next_or_empty()));
}

void skin_database::parse_link_line(std::string_view vehicle, std::string_view value)
{
    auto const first = find_or_add_vehicle(vehicle);
    // A "?" registers the vehicle without linking it.
    if (value == "?") {
        return;
    }
    auto const number = token_to_int(std::string(value));
    field_reader fields(value);
    // Steps over the number token_to_int has just read and then over its comma, to reach the
    // second name: in "2,b" the position goes from 0 to 1 to 2, where "b" starts.
    fields.skip_leading_integer();
    fields.skip_past_comma(link_comma_reach);
    auto const second_name = fields.next_or_empty();
    fields.next_or_empty();
    fields.next_or_empty();
    // The link is stored on the second vehicle and points back to the first: "*a=2,b" gives b the
    // link (a, 2). Pair links are stored the other way round, on the first.
    find_or_add_vehicle(second_name)->links.emplace_back(first, number);
}

void skin_database::parse_pair_link_line(std::string_view vehicle, std::string_view value)
{
    auto const first = find_or_add_vehicle(vehicle);
    field_reader fields(value);
    auto const second_name = fields.next_or_empty();
    std::string item;
    // Reads items up to a lone "-" or the end of the line, one link for each. "**a=b,1-2,3,-"
    // gives a two links to b, with the pairs ("1", "2") and ("3", "").
    while (fields.next(item) && item != "-") {
        auto const dash = item.find('-');
        auto const x = item.substr(0, dash);
        std::string y;
        if (dash != std::string::npos) {
            auto const second_dash = item.find('-', dash + 1);
            // A second dash ends the second half, so "1-2-3" gives "1" and "2" and the rest is
            // dropped.
            y = item.substr(dash + 1, second_dash == std::string::npos ? std::string::npos : second_dash - dash - 1);
        }
        auto second = find_or_add_vehicle(second_name);
        first->pair_links.emplace_back(std::move(second), std::vector<std::pair<std::string, std::string>>{{x, y}});
    }
}

void skin_database::parse_skin_line(std::string_view key, std::string_view value,
                                    std::shared_ptr<skin_meta> const &meta)
{
    field_reader fields(value);
    auto const vehicle_name = fields.next_or_empty();
    auto const group = fields.next_or_empty();
    auto const thumbnail = fields.next_or_empty();
    auto const vehicle = find_or_add_vehicle(vehicle_name);

    auto skin = std::make_shared<skin_set>();
    skin->vehicle = vehicle;
    skin->meta = meta;
    skin->group = group;
    skin->skin = skin_name_of(key);
    // The skin's own thumbnail comes first, then the group's; with neither the path stays empty.
    // "red.mat=loco,Grp" gives the skin "red" the picture "textures/mini/grp".
    if (!thumbnail.empty()) {
        skin->thumbnail = std::string(thumbnail_folder) + to_lower_copy(thumbnail);
    } else if (!group.empty()) {
        skin->thumbnail = std::string(thumbnail_folder) + to_lower_copy(group);
    }
    if (!group.empty()) {
        group_thumbnails.emplace(group, group_thumbnail{std::string(thumbnail_folder) + to_lower_copy(group), 0});
    }
    // Skins without a group are collected under the empty name, though that name gets no group
    // thumbnail.
    group_members[group].insert(vehicle);
    vehicle->skins.push_back(std::move(skin));
}

std::shared_ptr<skin_meta> skin_database::parse_skin_meta(std::string_view comment)
{
    auto meta = std::make_shared<skin_meta>();
    field_reader fields(comment);
    // The first field holds the "//" and what follows it up to the comma, so it is dropped.
    fields.next_or_empty();
    // The pointers stand in the order of the fields on the line; moving one would put the texts
    // into the wrong members. Missing fields become empty.
    for (auto *text : {&meta->name, &meta->carrier_code, &meta->depot, &meta->maintenance_date, &meta->maintenance_by,
                       &meta->skin_author, &meta->photo_author}) {
        *text = win1250_to_utf8(fields.next_or_empty());
    }
    // Built before the underscores below turn into blanks: a search word cannot contain a blank,
    // so a depot written "old_town" is found by "old_town". The tags let a word aim at one field,
    // as "d:old" does at the start of the depot.
    meta->search_key = to_lower_copy("n:" + meta->name + ":i:" + meta->carrier_code + ":d:" + meta->depot + ":r:" +
                                     meta->maintenance_date + ":c:" + meta->maintenance_by + ":t:" +
                                     meta->skin_author + ":p:" + meta->photo_author);
    for (auto *text : {&meta->depot, &meta->maintenance_by, &meta->skin_author, &meta->photo_author}) {
        std::replace(text->begin(), text->end(), '_', ' ');
    }
    meta->maintenance_year = maintenance_year(meta->maintenance_date);
    return meta;
}

std::vector<search_term> parse_search(std::string_view search)
{
    std::vector<search_term> terms;
    for (auto const &word : split_string(to_lower_copy(search), ' ')) {
        std::string_view rest = word;
        search_term term;
        auto const take = [&rest](char mark) {
            if (rest.starts_with(mark)) {
                rest.remove_prefix(1);
                return true;
            }
            return false;
        };
        // The marks are taken in this order only: "|!<2000" is an alternative, negated, at most
        // 2000, whereas in "!|x" the '|' becomes part of the text.
        term.any = take('|');
        term.negated = take('!');
        if (take('<')) {
            term.mode = search_term::at_most;
        }
        if (take('>')) {
            term.mode = search_term::at_least;
        }
        // A word made up of marks alone is dropped, so a search that is still being typed does not
        // filter by an empty term.
        if (rest.empty()) {
            continue;
        }
        term.text = rest;
        if (term.mode != search_term::text_match) {
            term.number = token_to_int(term.text);
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

namespace {

bool term_holds(skin_set const &skin, search_term const &term)
{
    bool holds = false;
    switch (term.mode) {
    case search_term::text_match:
        holds = term.text.empty() || contains_text(skin.skin, term.text) ||
                (skin.meta && contains_text(skin.meta->search_key, term.text));
        break;
    // A skin without data or with an unknown year (-1) meets neither year condition.
    case search_term::at_least:
        holds = skin.meta && skin.meta->maintenance_year != -1 && skin.meta->maintenance_year >= term.number;
        break;
    default:
        holds = skin.meta && skin.meta->maintenance_year != -1 && skin.meta->maintenance_year <= term.number;
        break;
    }
    // Negation is applied last, so "!>2000" also holds for a skin whose year is unknown.
    return holds != term.negated;
}

} // namespace

bool search_removes(skin_set const &skin, std::vector<search_term> const &terms)
{
    bool any_terms = false;
    bool any_holds = false;
    for (auto const &term : terms) {
        auto const holds = term_holds(skin, term);
        // Each plain term has to hold, and the first that fails decides. Of the '|' terms one is
        // enough: "red |a |b" keeps a skin that matches red and either a or b.
        if (!term.any && !holds) {
            return true;
        }
        if (term.any) {
            any_terms = true;
            any_holds = any_holds || holds;
        }
    }
    // Without any '|' term there is nothing more to meet, so an empty search removes no skin.
    return any_terms && !any_holds;
}

} // namespace ui
