// Reading a sound definition: the bare form (file names and numbers) and the block form with its sample set.
#include "audio/sound_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "audio/openal_renderer.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/random.h"
#include "core/utilities.h"

namespace {

// Fills a sound_source from a definition read through a cParser, with one path for each of two
// spellings. The first token decides: an opening brace starts a loop that handles one keyword
// entry at a time until the block ends, anything else is taken as the first file name of the bare
// form, where kind and flags tell what follows. Numbered samples are gathered in file order and
// get their sorted windows only after the whole block is read, so the crossfade entry may stand
// anywhere. A pitch entry, however, must come after the sample it belongs to.
constexpr char file_delimiters[] = "\n\r\t ,;";
constexpr char keyword_delimiters[] = "\n\r\t ,;[]";
constexpr char number_delimiters[] = "\n\r\t ,;";
// The comma is left out here, so unlike with number_delimiters it does not separate two numbers.
constexpr char bare_number_delimiters[] = "\n\r\t ;";
constexpr char list_delimiters[] = "\n\r\t ,;[]";

buffer_handle read_file(cParser &input)
{
    return global_audio().fetch_buffer(read_random_choice(input, file_delimiters));
}

// The next number; false (and the value untouched) when the input has none left.
bool read_number(cParser &input, float &value, char const *delimiters = number_delimiters)
{
    if (!input.fetch_tokens(1, false, delimiters)) {
        return false;
    }
    input.pop_float(value);
    return true;
}

bool has_key_digits(std::string_view keyword)
{
    return keyword.find_first_of("-0123456789") != std::string_view::npos;
}

// The run of '-' and digits from the first of them, as a decimal int; false when it is no valid
// int (a lone '-', a value beyond the int range).
bool read_key(std::string_view keyword, int &key)
{
    // Callers check has_key_digits first: without a match this would be npos and substr would
    // throw.
    auto const first = keyword.find_first_of("-0123456789");
    auto const last = keyword.find_first_not_of("-0123456789", first);
    // For "sound12:" first is 5 and last is 7, so the run is "12"; for "sound-5:" it is "-5".
    auto const run = keyword.substr(first, last == std::string_view::npos ? last : last - first);
    auto const [end, error] = std::from_chars(run.data(), run.data() + run.size(), key);
    return error == std::errc{};
}

void report_bad_key(cParser const &input, std::string const &keyword)
{
    report_error("sound: bad key in \"" + keyword + "\" in file \"" + input.current_file_name() + "\", line " +
                 std::to_string(input.line_number()));
}

// Exactly -1 passes through unchanged. Other values are clamped to 0..1 and stored as their square
// root, so 0.25 becomes 0.5 and -0.5 becomes 0.
float own_soundproofing(float value)
{
    return value == -1.f ? value : std::sqrt(std::clamp(value, 0.f, 1.f));
}

int placement_of(std::string const &word, int current)
{
    if (word == "internal") {
        return sound_placement::internal;
    }
    if (word == "engine") {
        return sound_placement::engine;
    }
    if (word == "external") {
        return sound_placement::external;
    }
    if (word == "custom") {
        return sound_placement::custom;
    }
    if (word == "general") {
        return sound_placement::general;
    }
    // An unknown word leaves the placement as it was.
    return current;
}

} // namespace

sound_source &sound_source::deserialize(cParser &input, int kind, int flags, int upper)
{
    // The bare form switches this setting off, so the caller's value is kept here and put back
    // after either form.
    bool const auto_clear = input.auto_clear_enabled();
    input.fetch_tokens(1, true, file_delimiters);
    if (input.peek() == "{") {
        std::string opening;
        input.pop_string(opening);
        // The entry does all the work in the condition; it returns false at the closing brace.
        while (deserialize_block_entry(input)) {
        }
        if (!samples_.empty()) {
            prepare_sample_set(upper);
        }
    }
    else {
        // the token just fetched is the first file name
        input.set_auto_clear(false);
        read_bare_form(input, kind, flags);
    }
    input.set_auto_clear(auto_clear);

    // Compared only after everything is read, so the order of the entries does not matter. A begin
    // or end sound that is the same buffer as the main one is dropped: begin 7 with main 7 becomes
    // 0.
    if (begin_.buffer == main_.buffer) {
        begin_.buffer = 0;
    }
    if (end_.buffer == main_.buffer) {
        end_.buffer = 0;
    }
    return *this;
}

sound_source &sound_source::deserialize_text(std::string const &text, int kind, int flags)
{
    cParser input(text, cParser::source_kind::text);
    // The 100 is the least upper limit for the window of the last sample, used only if the text
    // holds a block with samples.
    return deserialize(input, kind, flags, 100);
}

void sound_source::read_bare_form(cParser &input, int kind, int flags)
{
    // Kind 0 reads one file, kind 1 three in the order begin, main, end; another kind reads none.
    if (kind == 0) {
        main_.buffer = read_file(input);
    }
    else if (kind == 1) {
        begin_.buffer = read_file(input);
        main_.buffer = read_file(input);
        end_.buffer = read_file(input);
    }
    // The flag bits add numbers in a fixed order: range, the amplitude pair, the frequency pair.
    // Flags 5 therefore expects a range followed by frequency factor and offset.
    if ((flags & 1) != 0) {
        read_number(input, range_, bare_number_delimiters);
    }
    if ((flags & 2) != 0 && input.fetch_tokens(2, false, bare_number_delimiters)) {
        input.pop_float(amplitude_factor).pop_float(amplitude_offset);
    }
    if ((flags & 4) != 0 && input.fetch_tokens(2, false, bare_number_delimiters)) {
        input.pop_float(frequency_factor).pop_float(frequency_offset);
    }
}

bool sound_source::deserialize_block_entry(cParser &input)
{
    auto const keyword = input.take_string(true, keyword_delimiters);
    // An empty keyword ends the block just as the brace does.
    if (keyword.empty() || keyword == "}") {
        return false;
    }
    // Full names are tested before the "sound" and "pitch" prefixes below; the other way round,
    // "soundmain:" would be taken for a sample and "pitchvariation:" for a sample's pitch.
    if (keyword == "soundmain:") {
        main_.buffer = read_file(input);
    }
    else if (keyword == "soundset:") {
        // The choice is split as begin|main|end. With "a|b" the third piece is missing and an
        // empty name is fetched for the end sound.
        auto const pieces = split_string(read_random_choice(input, file_delimiters), '|');
        auto const piece = [&pieces](std::size_t index) {
            return global_audio().fetch_buffer(index < pieces.size() ? to_lower_copy(pieces[index]) : std::string());
        };
        begin_.buffer = piece(0);
        main_.buffer = piece(1);
        end_.buffer = piece(2);
    }
    else if (keyword == "soundbegin:") {
        begin_.buffer = read_file(input);
    }
    else if (keyword == "soundend:") {
        end_.buffer = read_file(input);
    }
    else if (keyword == "soundproofing:") {
        read_soundproofing(input);
    }
    else if (starts_with(keyword, "sound")) {
        read_sample_entry(input, keyword);
    }
    else if (keyword == "pitchvariation:") {
        float value = 0.f;
        read_number(input, value);
        auto const half_width = std::clamp(value, 0.f, 1.f) * 50.f;
        // Drawn once per read, not per playback. A value of 0.1 gives a half width of 5, so the
        // factor lies between 0.95 and 1.05; 0 gives exactly 1 without a draw.
        pitch_variation_ =
            half_width == 0.f ? 1.f : static_cast<float>(random_uniform(100.0 - half_width, 100.0 + half_width) * 0.01);
    }
    else if (keyword == "startoffset:") {
        read_number(input, start_offset);
        start_offset = std::clamp(start_offset, 0.f, 1.f);
    }
    else if (starts_with(keyword, "pitch")) {
        read_pitch_entry(input, keyword);
    }
    else if (keyword == "crossfade:") {
        // A percentage of the gap between neighbouring sample keys, applied later in
        // prepare_sample_set.
        crossfade_ = std::clamp(token_to_int(input.take_string(true, bare_number_delimiters)), 0, 100);
    }
    else if (keyword == "placement:") {
        placement = placement_of(input.take_string(true, number_delimiters), placement);
    }
    else if (keyword == "offset:") {
        for (int axis = 0; axis < 3; ++axis) {
            // Brackets count as delimiters, so "[1, 2, 3]" reads like "1 2 3"; an axis with no
            // number left keeps its value.
            read_number(input, offset_[axis], list_delimiters);
        }
    }
    else if (keyword == "frequencyfactor:") {
        read_number(input, frequency_factor);
    }
    else if (keyword == "frequencyoffset:") {
        read_number(input, frequency_offset);
    }
    else if (keyword == "amplitudefactor:") {
        read_number(input, amplitude_factor);
    }
    else if (keyword == "amplitudeoffset:") {
        read_number(input, amplitude_offset);
    }
    else if (keyword == "range:") {
        read_number(input, range_);
    }
    // any other keyword is skipped alone: a value after it is read as the next keyword
    return true;
}

void sound_source::read_soundproofing(cParser &input)
{
    for (auto &value : soundproofing) {
        if (!read_number(input, value, list_delimiters)) {
            break;
        }
        value = own_soundproofing(value);
    }
    // Set even when the list broke off early; the entries not reached keep their earlier values.
    soundproofing_set = true;
}

void sound_source::read_sample_entry(cParser &input, std::string const &keyword)
{
    if (!has_key_digits(keyword)) {
        return;
    }
    int key = 0;
    if (!read_key(keyword, key)) {
        report_bad_key(input, keyword);
        read_random_choice(input, file_delimiters); // the entry's file is skipped with it
        return;
    }
    sound_sample sample;
    sample.buffer = read_file(input);
    sample.key = key;
    // Samples with the same key are all kept; a later pitch entry changes only the first of them.
    samples_.push_back(sample);
}

void sound_source::read_pitch_entry(cParser &input, std::string const &keyword)
{
    if (!has_key_digits(keyword)) {
        return;
    }
    float value = 0.f;
    // Read before the key is checked, so that a bad key does not leave its number behind to be
    // taken as the next keyword.
    read_number(input, value);
    int key = 0;
    if (!read_key(keyword, key)) {
        report_bad_key(input, keyword);
        return;
    }
    auto const sample = std::find_if(samples_.begin(), samples_.end(), [key](auto const &each) { return each.key == key; });
    if (sample != samples_.end()) {
        // Zero, a negative or a missing number falls back to the neutral pitch 1.
        sample->base_pitch = value > 0.f ? value : 1.f;
    }
}

// Gives each sample its window. With keys 10 and 40, crossfade 50 and upper 100, the first covers
// 10 to 40; the second starts at 40 - 30 * 50 * 0.01 = 25 and ends at 100, so both overlap from 25
// to 40.
void sound_source::prepare_sample_set(int upper)
{
    // The bounds below look at neighbours and need ascending keys; the stable sort keeps equal
    // keys in file order.
    std::stable_sort(samples_.begin(), samples_.end(), [](auto const &a, auto const &b) { return a.key < b.key; });
    for (std::size_t index = 0; index < samples_.size(); ++index) {
        auto &sample = samples_[index];
        if (index == 0) {
            sample.lower_bound = static_cast<float>(std::max(sample.key, 0));
        }
        else {
            // a cross-fade starts the window that share of the gap earlier
            auto const gap = static_cast<double>(sample.key) - samples_[index - 1].key;
            sample.lower_bound = static_cast<float>(sample.key - gap * crossfade_ * 0.01);
        }
        // The last window never ends below its own key: key 120 with upper 100 ends at 120.
        auto const next_key = index + 1 < samples_.size() ? samples_[index + 1].key : std::max(upper, sample.key);
        sample.upper_bound = static_cast<float>(next_key);
    }
    samples_empty_ = std::none_of(samples_.begin(), samples_.end(), [](auto const &sample) { return sample.buffer != 0; });
}
