// The training report: the template filled with the block, the escaped fields, the recording name and the files.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"
#include "tests/ui/training_support.h"
#include "ui/training_report.h"

namespace {

namespace fs = std::filesystem;
namespace report = ui::training_report;

// Checks how a training report is built from its contents, named, written to disk and judged by
// the Python check. The first tests call the text functions directly; the fixture's tests run
// write_report in a scratch working directory, because the template and the reports folder are
// found by relative paths. check() writes the expected values to a JSON file and runs the script
// on the report, with exit code 0 for a pass and 1 for a failed check. sample_contents() and
// sample_values() describe the same training and have to be changed together.
report::report_contents sample_contents() {
    report::report_contents contents;
    contents.fields = {"Łódź", "Kursant Żółw", "1.2.1990", "PKP", "Instruktor Łoś", "Radom", "a < b & \"c\"\ndruga"};
    contents.start = {2024, 3, 5, 9, 7};
    contents.end = {2024, 3, 5, 10, 15};
    return contents;
}

// What the report check expects of sample_contents().
std::map<std::string, std::string> sample_values() {
    // The remarks stand here as typed, while the report holds them escaped, so the check has to
    // compare the decoded text. Dates and times carry no leading zeros.
    return {{"Miejsce: ", "Łódź"},
            {"Data: ", "2024-3-5"},
            {"Czas: ", "9:7 - 10:15"},
            {"Imię (imiona) i nazwisko szkolonego: ", "Kursant Żółw"},
            {"Data urodzenia: ", "1.2.1990"},
            {"Firma: ", "PKP"},
            {"Imię i nazwisko instruktora: ", "Instruktor Łoś"},
            {"Odcinek trasy: ", "Radom"},
            {"Uwagi: ", "a < b & \"c\"\ndruga"}};
}

// Binary mode keeps line ends and bytes as they are on disk, which the exact comparisons need. A
// file that cannot be opened reads as an empty string.
std::string file_text(fs::path const &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool contains(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

// In a scratch working directory holding the shipped template.
class training_report_files : public ::testing::Test {
protected:
    training_report_files() : working_(scratch_.path()) {
        fs::copy_file(training_support::shipped_template(), scratch_.path() / report::template_path);
    }
    fs::path in_scratch(std::string const &name) const { return scratch_.path() / name; }
    // The check on a written report, against the shipped template (or none).
    training_support::outcome check(fs::path const &report_file, bool with_template = true,
                                std::map<std::string, std::string> values = sample_values()) const {
        // The same file is overwritten by each call, so one test can check several reports or
        // several sets of values in turn.
        auto const expected = in_scratch("expected.json");
        training_support::write_expected(expected, with_template ? std::optional(training_support::shipped_template())
                                                             : std::nullopt,
                                     values);
        return training_support::run(report_file, expected);
    }

    // The order of these members matters: working_ is built from scratch_'s path, and members are
    // destroyed in reverse, so working_ ends while the scratch_ object still exists.
    test_support::scratch_directory scratch_;
    test_support::working_directory working_;
    test_support::log_capture log_;
};

} // namespace

// A line counts as a marker line only when it starts with the marker; "x{{CONTENT}}" is copied
// unchanged. The whole marker line goes, with its trailing text and its own line end, and the
// block brings its own "\n". In the "\r\n" case the other lines therefore keep "\r\n" while the
// block ends in "\n".
TEST(training_report_template, marker_lines_become_the_block_and_other_lines_are_copied_with_their_ends)
{
    std::string const block = "<div>B</div>\n";
    struct case_ {
        char const *template_text;
        std::string expected;
    } const cases[] = {
        {"a\n{{CONTENT}} rest\nb", "a\n" + block + "b"},
        {"x{{CONTENT}}", "x{{CONTENT}}"},
        {"a\r\n{{CONTENT}}\r\nb\r\n", "a\r\n" + block + "b\r\n"},
        {"{{CONTENT}}", block},
        {"\n\n", "\n\n"},
        {"", ""},
    };
    for (auto const &c : cases) {
        EXPECT_EQ(report::fill_template(c.template_text, block), c.expected) << c.template_text;
    }
}

TEST(training_report_block, labels_values_and_the_distance_line_only_above_zero)
{
    auto contents = sample_contents();
    auto const block = report::content_block(contents);
    // The remarks differ from the other fields: their text starts after a <br />, their line break
    // stays a plain newline, and no <br /> follows the last div.
    EXPECT_EQ(block, "<div><b>Miejsce: </b>Łódź</div><br />\n"
                     "<div><b>Data: </b>2024-3-5</div><br />\n"
                     "<div><b>Czas: </b>9:7 - 10:15</div><br />\n"
                     "<div><b>Imię (imiona) i nazwisko szkolonego: </b>Kursant Żółw</div><br />\n"
                     "<div><b>Data urodzenia: </b>1.2.1990</div><br />\n"
                     "<div><b>Firma: </b>PKP</div><br />\n"
                     "<div><b>Imię i nazwisko instruktora: </b>Instruktor Łoś</div><br />\n"
                     "<div><b>Odcinek trasy: </b>Radom</div><br />\n"
                     "<div><b>Uwagi: </b><br />a &lt; b &amp; &quot;c&quot;\ndruga</div>\n");
    // The line depends on the unrounded distance being above zero: 0.4 gets a line although it
    // prints as 0 km, and 12.6 prints as 13 km. NaN compares false with everything, so it must
    // give no line, like zero and negative distances.
    struct case_ {
        double distance;
        char const *line; // null: none
    } const cases[] = {
        {0.0, nullptr},
        {-3.0, nullptr},
        {std::nan(""), nullptr},
        {12.6, "<div><b>Odcinek trasy: </b>Radom</div><br />\n<div><b>Przebyta odległość: </b>13 km</div><br />\n"
               "<div><b>Uwagi: </b>"},
        {0.4, "<div><b>Przebyta odległość: </b>0 km</div><br />\n"},
    };
    for (auto const &c : cases) {
        contents.distance = c.distance;
        auto const with_distance = report::content_block(contents);
        if (c.line == nullptr) {
            // The block was made before any distance was set, so this also shows that the default
            // distance adds no line.
            EXPECT_EQ(with_distance, block) << c.distance;
        } else {
            EXPECT_TRUE(contains(with_distance, c.line)) << with_distance;
        }
    }
}

TEST(training_report_block, field_texts_are_escaped_and_the_recording_name_is_one_safe_file_name)
{
    auto contents = sample_contents();
    contents.fields.trainee = "<i>A</i>";
    contents.fields.place = "<script>x()</script>";
    auto const block = report::content_block(contents);
    EXPECT_TRUE(contains(block, "</b>&lt;i&gt;A&lt;/i&gt;</div>"));
    EXPECT_TRUE(contains(block, "</b>&lt;script&gt;x()&lt;/script&gt;</div>"));
    EXPECT_FALSE(contains(block, "<i>") || contains(block, "<script>"));

    // The digits are year, month, day, hour and minute joined without padding: 2024, 3, 5, 9, 7
    // gives 20243597.
    EXPECT_EQ(report::recording_name(contents.start, "Kursant Żółw", "Instruktor Łoś"),
              "20243597_Kursant Żółw_Instruktor Łoś");
    // Slash, backslash and colon become underscores, so a typed name cannot add a folder level; <
    // and > stay. Names are not HTML-escaped here, unlike the fields in the block.
    EXPECT_EQ(report::recording_name(contents.start, "<i>A</i>", "a:b\\c"), "20243597_<i>A<_i>_a_b_c");
    // Empty names still leave both separators.
    EXPECT_EQ(report::recording_name({2024, 11, 1, 10, 5}, "", ""), "2024111105__");
}

TEST_F(training_report_files, a_missing_reports_folder_is_made_and_the_report_passes_the_check)
{
    auto const contents = sample_contents();
    ASSERT_EQ(report::write_report(contents, "N"), report::write_result::written);
    auto const written = in_scratch("reports/N.html");
    // The file must equal compose() on the same template byte for byte, so writing adds and
    // converts nothing.
    EXPECT_EQ(file_text(written), report::compose(file_text(report::template_path), contents));
    auto const checked = check(written);
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(training_report_files, an_existing_report_is_never_replaced)
{
    fs::create_directory(in_scratch("reports"));
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // write_report runs.
    std::ofstream(in_scratch("reports/N.html")) << "first";
    auto contents = sample_contents();
    contents.distance = 12.6;
    // Both calls use the name "N", which is taken: the first goes to N_2.html, the second to
    // N_3.html.
    ASSERT_EQ(report::write_report(contents, "N"), report::write_result::written);
    ASSERT_EQ(report::write_report(contents, "N"), report::write_result::written);
    EXPECT_EQ(file_text(in_scratch("reports/N.html")), "first");
    auto values = sample_values();
    // The distance of 12.6 adds a line to the report, so the expected values need its label as
    // well.
    values["Przebyta odległość: "] = "13 km";
    for (auto const *name : {"reports/N_2.html", "reports/N_3.html"}) {
        auto const checked = check(in_scratch(name), true, values);
        EXPECT_EQ(checked.exit_code, 0) << name << ": " << checked.output;
    }
}

TEST_F(training_report_files, without_a_template_the_block_alone_is_written_and_logged)
{
    // The relative path means the copy in the scratch directory; the shipped template stays.
    fs::remove(report::template_path);
    auto const contents = sample_contents();
    // This result still means that a report was written, unlike failed; only the page around the
    // block is left out.
    EXPECT_EQ(report::write_report(contents, "N"), report::write_result::without_template);
    EXPECT_EQ(log_.count("Bad file: cannot read report template \"report_template.html\""), 1u);
    EXPECT_EQ(file_text(in_scratch("reports/N.html")), report::content_block(contents));
    auto const checked = check(in_scratch("reports/N.html"), false);
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
}

TEST_F(training_report_files, a_report_that_cannot_be_written_is_logged_as_failed)
{
    // A plain file that already has the folder's name keeps the folder from being made, which
    // forces the failure without touching permissions.
    std::ofstream(in_scratch("reports")) << "a file where the folder would be";
    EXPECT_EQ(report::write_report(sample_contents(), "N"), report::write_result::failed);
    EXPECT_EQ(log_.count("Bad file: cannot write training report \"reports/N.html\""), 1u);
}

TEST_F(training_report_files, the_check_finds_markup_a_changed_skeleton_and_wrong_values)
{
    auto const contents = sample_contents();
    auto const shipped = file_text(report::template_path);
    auto const block = report::content_block(contents);
    // Replaces the first match only, in its own copy of the text. If the pattern is not found,
    // find() returns npos and replace() throws, so a case cannot quietly run on unchanged text.
    auto replaced = [](std::string text, std::string const &from, std::string const &to) {
        return text.replace(text.find(from), from.size(), to);
    };
    auto const unescaped = replaced(block, "a &lt; b &amp; &quot;c&quot;", "a < b & \"c\"");
    auto const tagged = replaced(block, "Kursant Żółw", "<i>Kursant Żółw</i>");
    auto const skeleton = replaced(report::fill_template(shipped, block), "charset=\"utf-8\"", "charset=\"latin2\"");
    struct case_ {
        char const *name;
        std::string text;
    } const cases[] = {
        {"unescaped remarks", report::fill_template(shipped, unescaped)},
        {"a tag in a value", report::fill_template(shipped, tagged)},
        {"another charset", skeleton},
        {"not UTF-8", report::fill_template(shipped, block + "\xB3")},
        {"a label missing", report::fill_template(shipped, block.substr(block.find('\n') + 1))},
    };
    for (auto const &c : cases) {
        std::ofstream(in_scratch("bad.html"), std::ios::binary) << c.text;
        auto const checked = check(in_scratch("bad.html"));
        // Exactly 1 is required: run() gives 2 when the script reports an error and -1 when it
        // finds no verdict, and neither shows that the defect was found.
        EXPECT_EQ(checked.exit_code, 1) << c.name << ": " << checked.output;
    }
    auto values = sample_values();
    values["Firma: "] = "PKP2";
    std::ofstream(in_scratch("good.html"), std::ios::binary) << report::fill_template(shipped, block);
    // The unchanged report has to pass first, so the failures above come from the defects and the
    // one below from the single changed value.
    EXPECT_EQ(check(in_scratch("good.html")).exit_code, 0);
    EXPECT_EQ(check(in_scratch("good.html"), true, values).exit_code, 1);
}
