// Composing the training report and writing it to a file of its own.
#include "ui/training_report.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/utilities.h"

namespace ui::training_report {

namespace {

// Turns a filled-in card into an HTML block, sets it into a template and writes the result to a
// new file. write_report runs the steps in order: make the directory, read the template, claim a
// free name, compose, write. A missing template does not stop it, as the block is then written
// alone and the result says so. The card's texts enter the HTML only through html_escaped.
constexpr std::string_view content_marker = "{{CONTENT}}";
// Names tried after the plain one before giving up: "_2" up to this.
constexpr int last_name_suffix = 10000;

struct file_closer {
    // The result of fclose is lost here, so write_whole, which needs it, closes the file itself.
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

std::string number(int value) { return std::to_string(value); }

std::string labelled(char const *label, std::string_view value) {
    // Only the value is escaped; the label goes in as it is and must be valid HTML.
    return std::string("<div><b>") + label + "</b>" + html_escaped(value) + "</div><br />\n";
}

std::optional<std::string> read_template() {
    auto const path = resolve_file_path(template_path);
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file) {
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        return std::nullopt;
    }
    return text;
}

std::string report_path(std::string const &name, int suffix) {
    std::string path = std::string(reports_directory) + "/" + name;
    // The first try has no number: "x.html", then "x_2.html", "x_3.html".
    if (suffix > 1) {
        path += "_" + number(suffix);
    }
    return path + ".html";
}

// Creates the first free report file ("x": never opens one that exists); the path is the last one tried.
file_handle create_report_file(std::string const &name, std::string &path) {
    for (int suffix = 1; suffix <= last_name_suffix; ++suffix) {
        path = report_path(name, suffix);
        // Cleared so that an EEXIST left from an earlier call cannot be taken for the outcome of
        // this one.
        errno = 0;
        file_handle file(std::fopen(path.c_str(), "wbx"));
        // Only a name already in use leads to another try. Any other failure, such as a missing
        // directory, would likely meet the next names too, so the empty handle is returned at
        // once.
        if (file || errno != EEXIST) {
            return file;
        }
    }
    return nullptr;
}

bool write_whole(file_handle file, std::string const &text) {
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // The call stands before the && so that it runs even after a short write. Buffered bytes may
    // fail to reach the disk only here or at the close, so all three results count.
    written = std::fflush(file.get()) == 0 && written;
    // release keeps the handle's deleter from closing the file a second time.
    return std::fclose(file.release()) == 0 && written;
}

} // namespace

calendar_time local_calendar_time(std::int64_t seconds_since_epoch) {
    auto const seconds = static_cast<std::time_t>(seconds_since_epoch);
    std::tm local{};
    // A time that cannot be converted gives the default, 1970-1-1 0:00.
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    // std::tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string date_text(calendar_time const &time) {
    return number(time.year) + "-" + number(time.month) + "-" + number(time.day);
}

std::string clock_text(calendar_time const &time) { return number(time.hour) + ":" + number(time.minute); }

std::string html_escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Working byte by byte does not harm UTF-8, whose multi-byte characters contain no ASCII
    // bytes. A single pass also keeps the '&' of an entity just added from being escaped again.
    for (char const c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string content_block(report_contents const &contents) {
    auto const &fields = contents.fields;
    std::string block = labelled("Miejsce: ", fields.place);
    block += labelled("Data: ", date_text(contents.start));
    block += labelled("Czas: ", clock_text(contents.start) + " - " + clock_text(contents.end));
    block += labelled("Imię (imiona) i nazwisko szkolonego: ", fields.trainee);
    block += labelled("Data urodzenia: ", fields.birth_date);
    block += labelled("Firma: ", fields.company);
    block += labelled("Imię i nazwisko instruktora: ", fields.instructor);
    block += labelled("Odcinek trasy: ", fields.segment);
    // No distance, no line; otherwise whole kilometres, so 12.4 shows as 12 and 0.3 as 0.
    if (contents.distance > 0.0) {
        block += "<div><b>Przebyta odległość: </b>" + number(saturated_int(std::round(contents.distance))) +
                 " km</div><br />\n";
    }
    block += "<div><b>Uwagi: </b><br />" + html_escaped(fields.remarks) + "</div>\n";
    return block;
}

std::string fill_template(std::string_view template_text, std::string_view block) {
    std::string filled;
    filled.reserve(template_text.size() + block.size());
    std::size_t begin = 0;
    while (begin < template_text.size()) {
        auto const newline = template_text.find('\n', begin);
        // The line end belongs to the line, so a marker line is replaced whole, along with
        // whatever follows the marker; the block brings its own '\n'.
        auto const end = newline == std::string_view::npos ? template_text.size() : newline + 1;
        auto const line = template_text.substr(begin, end - begin);
        if (line.starts_with(content_marker)) {
            filled += block;
        } else {
            filled += line;
        }
        begin = end;
    }
    return filled;
}

std::string compose(std::optional<std::string_view> template_text, report_contents const &contents) {
    auto const block = content_block(contents);
    return template_text ? fill_template(*template_text, block) : block;
}

std::string recording_name(calendar_time const &start, std::string_view trainee, std::string_view instructor) {
    // Without padding, 2024-3-5 9:07 gives "20243597". Different starts can yield the same digits,
    // and the suffixes in create_report_file then keep the reports apart.
    std::string name = number(start.year) + number(start.month) + number(start.day) + number(start.hour) +
                       number(start.minute);
    name += "_";
    name += trainee;
    name += "_";
    name += instructor;
    // Cleaned last, so that the typed names are covered as well as the digits.
    return make_safe_file_name(name);
}

write_result write_report(report_contents const &contents, std::string const &recording_name) {
    std::error_code ignored; // a directory that cannot be made shows as a file that cannot be created
    std::filesystem::create_directories(reports_directory, ignored);
    auto const template_text = read_template();
    if (!template_text) {
        // Logged, but the report still goes on without the template.
        report_error(std::string("Bad file: cannot read report template \"") + template_path + "\"");
    }
    std::string path;
    auto file = create_report_file(recording_name, path);
    // The file is claimed before the text is composed, so a failed write can leave an incomplete
    // file under that name.
    if (!file || !write_whole(std::move(file), compose(template_text, contents))) {
        report_error("Bad file: cannot write training report \"" + path + "\"");
        return write_result::failed;
    }
    return template_text ? write_result::written : write_result::without_template;
}

} // namespace ui::training_report
