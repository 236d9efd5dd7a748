// The training report: its HTML content block, the template filled with it, and its file under "reports/".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::training_report {

// Local calendar time to the minute.
struct calendar_time {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// The card as the instructor filled it in: UTF-8 texts, as typed.
struct card_fields {
    std::string place;
    std::string trainee;
    std::string birth_date;
    std::string company;
    std::string instructor;
    std::string segment;
    std::string remarks;
};

struct report_contents {
    card_fields fields;
    calendar_time start;
    calendar_time end;
    double distance = 0.0; // km
};

// What writing a report came to.
enum class write_result {
    written,          // template and block, whole
    without_template, // the block alone: the template could not be read
    failed,           // not written whole
};

inline constexpr char const *template_path = "report_template.html";
inline constexpr char const *reports_directory = "reports";

calendar_time local_calendar_time(std::int64_t seconds_since_epoch);
// The numbers without leading zeros: "2024-3-5", "9:7".
std::string date_text(calendar_time const &time);
std::string clock_text(calendar_time const &time);

// & < > " as entities, every other byte unchanged.
std::string html_escaped(std::string_view text);
// The labelled values, one per line, each line ended by '\n'.
std::string content_block(report_contents const &contents);
// Each template line that begins with "{{CONTENT}}" becomes the block; every other line is copied
// with its own line end, and a last line without one gets none.
std::string fill_template(std::string_view template_text, std::string_view block);
// The template filled with the block; the block alone without a template.
std::string compose(std::optional<std::string_view> template_text, report_contents const &contents);

// Start year, month, day, hour and minute without separators, "_" + trainee + "_" + instructor, as
// one safe file name.
std::string recording_name(calendar_time const &start, std::string_view trainee, std::string_view instructor);

// Writes the report into "reports/" (made when missing) as the name + ".html", or, when that exists,
// the first free name + "_2.html", "_3.html", ...; never replaces a file. Failures are logged.
write_result write_report(report_contents const &contents, std::string const &recording_name);

} // namespace ui::training_report
