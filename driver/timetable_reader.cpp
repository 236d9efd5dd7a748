// The timetable file reader: the ruled text table of a train's header and stop rows, and the start-time shift.
#include "driver/timetable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale.h>
#include <string_view>

#include "core/file_resolver.h"
#include "core/settings.h"
#include "core/utilities.h"

namespace {

// Turns the ruled text table of a timetable file into header fields and stop rows. table_text
// hands out lines and then blank-separated tokens, and timetable_file_reader walks them strictly
// forward: each step starts at the token where the one before it stopped, so the steps cannot be
// reordered. A step returns false to end the reading, and only some of these ends also set an
// error code. Load runs the reader, then repairs the first stop, finds the announcements and
// shifts the times, in that order.
constexpr int no_file = -8;
// Set when the text ends before the origin station; an end elsewhere in the header leaves
// load_error at 0.
constexpr int no_relation = -5;
// Set when a further row is expected but no "[" follows.
constexpr int no_row_start = -4;

locale_t c_locale()
{
    // Numbers in the files use a decimal point, which strtod under a locale with a decimal comma
    // would not accept. The static makes the locale once and keeps it for the life of the program.
    static locale_t const locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// atof in the C locale; what is not finite reads as 0.
double read_double(std::string const &text)
{
    // Text that does not start with a number gives 0, and whatever follows the number is ignored,
    // so "12|" reads as 12.
    double const value = strtod_l(text.c_str(), nullptr, c_locale());
    return std::isfinite(value) ? value : 0.0;
}

// As read_double, for a float field: beyond the float range reads as 0 too.
float read_float(std::string const &text)
{
    double const value = read_double(text);
    // The range is checked before the cast, because converting a double beyond the float range is
    // undefined.
    return std::abs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.f;
}

// atoi in the C locale, saturated to int.
int read_int(std::string const &text)
{
    // long can be wider than int, so the value is limited rather than cut.
    return saturated_int(static_cast<double>(strtol_l(text.c_str(), nullptr, 10, c_locale())));
}

bool holds(std::string const &token, std::string_view part) { return contains_text(token, part); }

// Whole lines first, then tokens across line ends; every read reports the end of the text.
class table_text {
public:
    explicit table_text(std::string text) : text_(std::move(text)) {}

    bool line(std::string &out)
    {
        if (position_ >= text_.size()) {
            return false;
        }
        auto end = text_.find('\n', position_);
        if (end == std::string::npos) {
            end = text_.size();
        }
        out.assign(text_, position_, end - position_);
        // The file is read in binary mode, so a "\r\n" ending leaves the '\r' here; without this a
        // blank line would not look empty to preamble.
        if (!out.empty() && out.back() == '\r') {
            out.pop_back();
        }
        // This can be one past the size after a last line without '\n', which is why the end tests
        // use >= and not ==.
        position_ = end + 1;
        return true;
    }

    // The next token into `token`; false at the end of the text.
    bool next()
    {
        while (position_ < text_.size() && is_blank(text_[position_])) {
            ++position_;
        }
        // At the end of the text the token keeps its old value, so callers must go by the result.
        if (position_ >= text_.size()) {
            return false;
        }
        auto const start = position_;
        while (position_ < text_.size() && !is_blank(text_[position_])) {
            ++position_;
        }
        token.assign(text_, start, position_ - start);
        return true;
    }

    // Reads on until a token equals the text.
    bool up_to(std::string_view text)
    {
        while (next()) {
            if (token == text) {
                return true;
            }
        }
        return false;
    }

    // Reads on until a token holds the text.
    bool up_to_holding(std::string_view text)
    {
        while (next()) {
            if (holds(token, text)) {
                return true;
            }
        }
        return false;
    }

    // From the current token on, until one holds the text.
    bool until_holding(std::string_view text) { return holds(token, text) || up_to_holding(text); }

    // Reads on past tokens equal to the text.
    bool past(std::string_view text)
    {
        // Reads at least one token before comparing: the token current at the call is not looked
        // at, even if it equals the text.
        do {
            if (!next()) {
                return false;
            }
        } while (token == text);
        return true;
    }

    std::string token;

private:
    // Plain comparisons work for bytes above 127 too, where isspace on a negative char would be
    // undefined.
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    std::string text_;
    std::size_t position_ = 0;
};

std::string transliterated(std::string text)
{
    transliterate_polish(text);
    return text;
}

// "12.5" is 12 h 5 min; a token without '.' is minutes with the given hour.
void read_time(std::string const &token, int previous_hour, int &hour, float &minute)
{
    // Only the first dot separates the hour, so "12.30.5" gives hour 12 and minute 30.5. With a
    // previous hour of 12, "45" gives 12 h 45 min.
    auto const dot = token.find('.');
    if (dot == std::string::npos) {
        hour = previous_hour;
        minute = read_float(token);
        return;
    }
    hour = read_int(token.substr(0, dot));
    minute = read_float(token.substr(dot + 1));
}

// "R" and a number of at most 10; an item whose number cannot be read gives none.
bool platform_item(std::string const &item, int &platform)
{
    try {
        // "R3" gives platform 3, while "R12" is over the limit and is ignored. A failed split
        // throws, and the handler turns that into "no platform" so that the rest of the table is
        // still read.
        auto const [name, number] = split_name_and_number(item);
        if (name == "R" && number <= 10) {
            platform = number;
            return true;
        }
    } catch (std::exception const &) {
    }
    return false;
}

// Into 0..1440; fmod keeps huge corrections in range where trunc(t / 1440) x 1440 would not.
float shifted_minutes(float total)
{
    total = std::fmod(total, 1440.f);
    return total < 0.f ? total + 1440.f : total;
}

void shift_time(int &hour, float &minute, float minutes)
{
    // -1 marks a missing time and must stay -1, or a row without a stop would turn into one.
    if (hour < 0) {
        return;
    }
    // 23 h 50 min shifted by 20 is 1450 minutes, which wraps to 10 and gives 0 h 10 min.
    float const t = shifted_minutes(static_cast<float>(hour) * 60.f + minute + minutes);
    // Cut to whole seconds: 750.5 minutes is 45030 s, the rest after full hours is 1830 s, and
    // that gives 30.5 minutes.
    minute = static_cast<float>(static_cast<long long>(std::trunc(t * 60.f)) % 3600) / 60.f;
    // The modulo matters when rounding leaves exactly 1440 minutes: hour 24 becomes 0.
    hour = static_cast<int>(static_cast<long long>(std::trunc(t / 60.f)) % 24);
}

// Reads the file's header and rows into the timetable; an error code ends the reading early.
class timetable_file_reader {
public:
    timetable_file_reader(TTimetable &timetable, std::string text) : timetable_(timetable), input_(std::move(text)) {}

    void read()
    {
        if (!preamble() || !header()) {
            return;
        }
        // row() raises the count before it stores anything, so the limit makes 100 the highest
        // index, the last one in the array.
        while (timetable_.stop_count < TTimetable::max_rows - 1 && row()) {
        }
    }

private:
    bool preamble()
    {
        std::string line;
        while (input_.line(line)) {
            // An empty line before the first rule ends the reading without an error code, leaving
            // a timetable with no rows from the file.
            if (line.empty()) {
                return false;
            }
            if (holds(line, "___________________")) {
                return true;
            }
        }
        return false;
    }

    bool header()
    {
        if (!input_.next()) {
            return false;
        }
        // The opening "[" and the label "Rodzaj" with its bar are optional. One further token, or
        // that bar, is passed before the train name is taken.
        if (input_.token == "[") {
            if (!input_.next()) {
                return false;
            }
            if (input_.token == "Rodzaj" && !input_.up_to("|")) {
                return false;
            }
        }
        if (!input_.next()) {
            return false;
        }
        // From here on the name in the file replaces the one the file was opened by.
        timetable_.TrainName = input_.token;
        return header_cells() && relation() && braking_and_engine() && input_.up_to_holding("[______________");
    }

    bool header_cells()
    {
        // Both labels are optional and may come in either order; the rule that closes these cells
        // ends the loop.
        while (input_.next()) {
            if (holds(input_.token, "_______|")) {
                return true;
            }
            if (input_.token == "Kategoria" || input_.token == "Nazwa") {
                // The field has to be chosen before reading on, because up_to overwrites the token
                // that names it. One token is stored, so a value of several words keeps its first.
                auto &field = input_.token == "Kategoria" ? timetable_.category : timetable_.name;
                if (!input_.up_to("|") || !input_.next()) {
                    return false;
                }
                field = input_.token;
            }
        }
        return false;
    }

    bool relation()
    {
        if (!input_.up_to("[")) {
            return false;
        }
        if (!input_.past("|")) {
            timetable_.load_error = no_relation;
            return false;
        }
        // The origin stands before the label "Relacja" and the destination after it, so the label
        // cannot be used to find both. Both are transliterated like the station names, which
        // check_first_stop relies on when it compares them.
        timetable_.relation_from = transliterated(input_.token);
        if (!input_.up_to("Relacja") || !input_.up_to("|") || !input_.next()) {
            return false;
        }
        timetable_.relation_to = transliterated(input_.token);
        return true;
    }

    bool braking_and_engine()
    {
        if (!input_.up_to("Wymagany") || !input_.up_to("|") || !input_.next()) {
            return false;
        }
        // "70%" gives 70; without a '%' the whole token is read.
        timetable_.braking_mass_ratio = read_double(input_.token.substr(0, input_.token.find('%')));
        if (!input_.up_to("Seria") || !input_.up_to("|") || !input_.next()) {
            return false;
        }
        timetable_.engine_type = input_.token;
        if (!input_.next()) {
            return false;
        }
        timetable_.engine_load = read_double(input_.token);
        return true;
    }

    // A speed cell: the marker fills the rows back, a number sets the running speed.
    bool speed_cell(int row)
    {
        if (holds(input_.token, "|_____|")) {
            // With 100 read in row 1 and the marker in row 3, rows 3, 2 and 1 get 100. If 60 is
            // then read and the marker comes in row 5, rows 5 and 4 get 60 and row 3 keeps its
            // 100.
            timetable_.FillSectionSpeeds(row, running_speed_);
        } else {
            if (!input_.next()) {
                return false;
            }
            if (!holds(input_.token, "|")) {
                running_speed_ = read_float(input_.token);
            }
        }
        // Starts with the current token: an empty cell has already delivered its bar, and reading
        // on would skip into the next cell.
        return input_.until_holding("|");
    }

    bool tracks_number(TTimetableStop &stop)
    {
        // Words between the first word of the station name and the track number are passed over.
        // The second line reads the number again and overwrites this one.
        while (input_.next()) {
            if (input_.token == "1" || input_.token == "2") {
                stop.tracks = read_int(input_.token);
                return true;
            }
        }
        return false;
    }

    // Passes the cell bars; a closing number is kept.
    bool closing_cell(TTimetableStop &stop)
    {
        if (!input_.past("|")) {
            return false;
        }
        if (input_.token != "]") {
            stop.closing_value = read_float(input_.token);
        }
        return true;
    }

    bool first_line(int row, TTimetableStop &stop, TTimetableStop const &previous)
    {
        if (!input_.next()) {
            return false;
        }
        // The position is optional: a token with a bar already belongs to the speed cell.
        if (!holds(input_.token, "|")) {
            stop.km_position = read_float(input_.token);
            if (!input_.next()) {
                return false;
            }
        }
        if (!speed_cell(row) || !input_.next()) {
            return false;
        }
        stop.station_name = transliterated(input_.token);
        if (!tracks_number(stop) || !input_.next()) {
            return false;
        }
        // A bare bar means no arrival time; the hour then stays -1 and the row is no stop.
        if (input_.token != "|") {
            read_time(input_.token, previous.arrival_hour, stop.arrival_hour, stop.arrival_minute);
        }
        return closing_cell(stop) && input_.up_to("[");
    }

    bool second_line(int row, TTimetableStop &stop, TTimetableStop const &previous)
    {
        if (!input_.next()) {
            return false;
        }
        // Text in the first cell of this line is skipped, not stored.
        if (!holds(input_.token, "|") && !input_.next()) {
            return false;
        }
        if (!speed_cell(row) || !track_data(stop) || !input_.next()) {
            return false;
        }
        // An empty departure takes the arrival time, so a stop given with one time has both, and a
        // row without times keeps -1 twice.
        if (input_.token == "|") {
            stop.departure_hour = stop.arrival_hour;
            stop.departure_minute = stop.arrival_minute;
        } else {
            read_time(input_.token, previous.departure_hour, stop.departure_hour, stop.departure_minute);
        }
        // Looks for a token holding "[" rather than equal to it, since the bracket of the third
        // line can be joined to a rule.
        return closing_cell(stop) && input_.up_to_holding("[");
    }

    bool track_data(TTimetableStop &stop)
    {
        // The result is kept for later so that the data gathered is still evaluated when the text
        // ends early.
        bool const found = tracks_number_after_data(stop);
        stop.pt_stop = holds(stop.track_data, "pt");
        for (auto const &item : split_string(stop.track_data, ',')) {
            int number = -1;
            // Prefers a platform other than the last one seen. With 1 as the running platform,
            // "R1,R2" takes 1 and then 2, while "R2,R1" takes 2 and keeps it.
            if (!item.empty() && item.front() == 'R' && platform_item(item, number) &&
                (stop.platform == -1 || number != running_platform_)) {
                stop.platform = number;
            }
        }
        // Rows without a platform leave the running one as it was.
        if (stop.platform != -1) {
            running_platform_ = stop.platform;
        }
        return found;
    }

    bool tracks_number_after_data(TTimetableStop &stop)
    {
        while (input_.next()) {
            if (input_.token == "1" || input_.token == "2") {
                stop.tracks = read_int(input_.token);
                return true;
            }
            // Tokens are joined without blanks, so "R1, pt" becomes "R1,pt". A token that is just
            // "1" or "2" is taken as the track number and ends the data.
            stop.track_data += input_.token;
        }
        return false;
    }

    // The third line; true when another row follows.
    bool third_line(int row)
    {
        // When the line is itself a rule, its first token already holds the speed cell and nothing
        // may be skipped.
        if (!holds(input_.token, "_|_")) {
            if (!input_.next()) {
                return false;
            }
            if (!holds(input_.token, "|") && !input_.next()) {
                return false;
            }
        }
        if (!speed_cell(row) || !input_.until_holding("]")) {
            return false;
        }
        // A rule with crossings at the end of this line closes the table: the row is complete and
        // the reading ends without an error.
        return !holds(input_.token, "_|_");
    }

    // One row of three lines; false when the reading ends with it.
    bool row()
    {
        // Counted before it is read, so a row cut off by the end of the text still belongs to the
        // table, with the fields read so far.
        int const row = ++timetable_.stop_count;
        auto &stop = timetable_.rows[static_cast<std::size_t>(row)];
        // For row 1 this is the unfilled row 0, whose hours are -1.
        auto const &previous = timetable_.rows[static_cast<std::size_t>(row - 1)];
        if (!input_.up_to("[")) {
            timetable_.load_error = no_row_start;
            return false;
        }
        return first_line(row, stop, previous) && second_line(row, stop, previous) && third_line(row);
    }

    TTimetable &timetable_;
    table_text input_;
    // Until a number is read, a marker writes -1, which is the unset value, so a later marker can
    // still fill those rows.
    double running_speed_ = -1.0;
    int running_platform_ = -1;
};

// The whole file, or false when it does not open; a path leaving the data tree counts as missing.
bool read_timetable_file(std::string path, std::string &text)
{
    replace_backslashes(path);
    auto const found = resolve_file_path(path, path_origin::content);
    if (found.empty()) {
        return false;
    }
    std::ifstream file(found, std::ios::binary);
    if (!file) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool TTimetable::Load(std::string const &scenery_directory, int start_correction_minutes, double)
{
    load_error = 0;
    scenery_directory_ = scenery_directory;
    std::string text;
    // An empty name reads no file and is not an error; Load then returns true.
    if (TrainName.empty()) {
    } else if (read_timetable_file(scenery_directory + TrainName + ".txt", text)) {
        timetable_file_reader(*this, std::move(text)).read();
    } else if (int const speed = read_int(TrainName); speed > 10 && speed < 200) {
        timetable_speed = speed;
        FillSectionSpeeds(stop_count, speed);
    } else {
        load_error = no_file;
    }
    if (load_error == 0) {
        // Must come before the announcements, which are looked up for stops only.
        check_first_stop();
    }
    // This and the time shift also run after an error, on the rows read up to then.
    LoadAnnouncements();
    shift_times(start_correction_minutes);
    return load_error == 0;
}

void TTimetable::check_first_stop()
{
    auto &first = rows[1];
    // The origin is often given with a departure only and would count as passed through; copying
    // the departure makes it a stop. If the departure is missing too, the copied -1 changes
    // nothing.
    if (stop_count >= 1 && relation_from == first.station_name && first.arrival_hour == -1) {
        first.arrival_hour = first.departure_hour;
        first.arrival_minute = first.departure_minute;
    }
}

void TTimetable::shift_times(int correction)
{
    // The offset is turned from hours into minutes with its sign reversed: an offset of 1.5 gives
    // -90, so a correction of 0 moves the times 90 minutes later, and a correction of -90 leaves
    // them alone.
    int const scenario = static_cast<int>(std::trunc(-60.f * global_settings().scenario_time_offset));
    if (correction == scenario) {
        return;
    }
    // Subtracted as floats, since the difference of two ints could overflow.
    float const minutes = static_cast<float>(correction) - static_cast<float>(scenario);
    for (int row = 1; row <= std::min(stop_count, max_rows - 1); ++row) {
        auto &stop = rows[static_cast<std::size_t>(row)];
        shift_time(stop.arrival_hour, stop.arrival_minute, minutes);
        shift_time(stop.departure_hour, stop.departure_minute, minutes);
    }
}
