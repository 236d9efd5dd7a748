// For the training card's tests: its clock and form buffers, and tests/ui/check_report.py run on a written report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/piped_proc.h"

namespace training_support {

inline std::filesystem::path script() { return std::filesystem::path(ZQ_TEST_DIR) / "check_report.py"; }
inline std::filesystem::path shipped_template() {
    return std::filesystem::path(ZQ_SOURCE_DIR) / "content" / "report_template.html";
}

struct outcome {
    int exit_code = -1;
    std::string output;
};

// The training card's clock reading at that local time.
inline std::int64_t local_seconds(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Typed into an input buffer: the text, then zeros up to the buffer's size.
inline void fill(std::string &buffer, std::string const &text) {
    buffer.assign(buffer.size(), '\0');
    buffer.replace(0, text.size(), text);
}

inline bool all_zero(std::string const &buffer) { return buffer.find_first_not_of('\0') == std::string::npos; }

// The check's verdict, from its last printed line (its standard error stays the test's own), and what
// it printed. It runs as the program runs its children: through piped_proc, without a shell.
inline outcome run(std::filesystem::path const &report, std::filesystem::path const &expected) {
    outcome result;
    piped_proc check({"python3", script().string(), report.string(), expected.string()}, false);
    char buffer[512];
    for (std::size_t read = 0; (read = check.read(buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, read);
    }
    check.close();
    if (result.output.find("report ok") != std::string::npos) {
        result.exit_code = 0;
    } else if (result.output.find("report check failed") != std::string::npos) {
        result.exit_code = 1;
    } else if (result.output.find("report check error") != std::string::npos) {
        result.exit_code = 2;
    }
    return result;
}

inline std::string json_string(std::string_view text) {
    std::string quoted = "\"";
    for (char const c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The expectation file: the template (none: the block alone) and the value under each label.
inline void write_expected(std::filesystem::path const &file, std::optional<std::filesystem::path> const &template_file,
                           std::map<std::string, std::string> const &values) {
    std::ofstream out(file, std::ios::binary);
    out << "{\"template\": " << (template_file ? json_string(template_file->string()) : "null") << ", \"values\": {";
    char const *separator = "";
    for (auto const &[label, value] : values) {
        out << separator << json_string(label) << ": " << json_string(value);
        separator = ", ";
    }
    out << "}}\n";
}

} // namespace training_support
