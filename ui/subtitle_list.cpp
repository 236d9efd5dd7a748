// Reading transcripts into timed lines and expiring them as the scenario clock passes their ends.
#include "ui/subtitle_list.h"

#include <algorithm>
#include <cmath>

#include "core/clock_angle_values.h"
#include "core/parser.h"
#include "core/utilities.h"

namespace {

constexpr double seconds_per_degree = 240.0;
// Offsets are kept within [0, half a day): a time more than half a day ahead is taken as one from
// before midnight, and a line may wait behind earlier ones as long as they last, so a longer or
// negative offset could make a line read as ahead when it is long past and stay for a day more.
constexpr float max_offset_seconds = 179.0 * seconds_per_degree;
// '[' and ']' frame the two numbers; the blank splits them (words of the text are joined by '|').
constexpr char const *transcript_delimiters = "[ ]\n\r";

std::string with_blanks(std::string text) {
    std::replace(text.begin(), text.end(), '|', ' ');
    return text;
}

float clamped_offset(float seconds) { return std::clamp(seconds, 0.f, max_offset_seconds); }

} // namespace

subtitle_list &global_subtitles() {
    static subtitle_list list;
    return list;
}

double subtitle_now() { return simulation::clock_angles.hand; }

bool subtitle_due(subtitle_list::line const &line, double now) {
    if (line.start - now > 180.0) {
        now += 360.0;
    }
    // at the precision the line keeps: a start of now itself may have rounded up
    return line.start <= static_cast<float>(now);
}

void subtitle_list::add_transcript(std::string const &text) {
    if (text.empty()) {
        return;
    }
    std::string copy = text;
    transliterate_polish(copy);
    cParser parser(copy, cParser::source_kind::text);
    parser.expand_includes = false; // a transcript names no files
    while (parser.fetch_tokens(3, false, transcript_delimiters)) {
        float start = 0.f;
        float end = 0.f;
        std::string line_text;
        parser.pop_float(start).pop_float(end).pop_string(line_text);
        add_line(line_text, start * 0.1f, end * 0.12f, 0);
    }
    // the fewer than three tokens read last still wait in the queue
    for (std::string token = parser.peek(); !token.empty(); token = parser.peek()) {
        parser.pop_string(token);
        add_line(token, 0.f, static_cast<float>(token.size()) * 0.12f, 0);
    }
}

void subtitle_list::add_line(std::string const &text, float start, float end, int kind) {
    if (start == end || std::isnan(start) || std::isnan(end)) {
        return;
    }
    double const now = subtitle_now();
    auto const at = [now](float offset) {
        return static_cast<float>(now + clamped_offset(offset) / seconds_per_degree);
    };
    lines.push_back({at(start), at(end), with_blanks(text), kind});
    expiry_mark = lines.back().end;
}

void subtitle_list::update() {
    double const now = subtitle_now();
    if (expiry_mark - now > 180.0) {
        expiry_mark -= 360.f; // set before midnight, and the clock has passed it
    }
    if (now < expiry_mark) {
        return;
    }
    while (!lines.empty()) {
        auto &front = lines.front();
        if (front.end - now > 180.0) {
            front.start -= 360.f;
            front.end -= 360.f;
        }
        if (now <= front.end) {
            expiry_mark = front.end;
            return;
        }
        lines.pop_front();
    }
    expiry_mark = 360.f;
}
