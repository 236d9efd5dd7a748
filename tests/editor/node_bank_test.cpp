// The node bank: labels, reading the file's lines, the shown rows, and appending copied models.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/node_bank.h"
#include "editor/nodebank_panel.h"
#include "tests/application/gui_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using editor::node_bank_entry;

TEST(node_bank_label, model_file_and_texture) {
    struct row {
        char const *text;
        char const *label;
    };
    // The rows cover the label rules: the extension is dropped, backslashes become slashes, quotes
    // go, a texture of none in either case is left out, and a line too short to hold a model file
    // gives an empty label.
    row const rows[] = {
        {"node -1 0 a model 0 0 10 0 crate.t3d none endmodel", "crate"},
        {"node -1 0 a model 0 0 10 0 crate.t3d NONE", "crate"},
        {"node -1 0 a model 0 0 10 0 models\\demo\\box.e3d tex\\wood.dds endmodel", "models/demo/box (tex/wood.dds)"},
        {"node 500 0 b model 1 2 3 90 \"Big.t3d\" \"Red\" angles 0 90 0 endmodel", "Big (Red)"},
        {"node -1 0 a model 0 0", ""},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(editor::node_bank_label(r.text), r.label) << r.text;
    }
}

// Marks headers with "# ", so that a header and a template with equal labels cannot be mistaken
// for each other.
std::vector<std::string> labels(std::vector<node_bank_entry> const &entries) {
    std::vector<std::string> result;
    for (auto const &entry : entries) {
        result.push_back((entry.is_header() ? "# " : "") + entry.label);
    }
    return result;
}

TEST(node_bank_file, headers_templates_sorted_runs_and_blank_lines) {
    // Words before a separate "node" become the label, and the stored text starts at "node".
    // "Station nodes" has no such word and a bare "node" has nothing after it, so both become
    // headers. Lines of blanks vanish, and carriage returns and trailing blanks are trimmed.
    std::string const text = "zeta node -1 0 z model 0 0 0 0 z.t3d none\n"
                             "alpha node -1 0 a model 0 0 0 0 a.t3d none\n"
                             "Station nodes  \r\n"
                             "\n"
                             "   \t\r\n"
                             "my nodes node -1 0 h model 0 0 0 0 h.t3d none\r\n"
                             "node -1 0 b model 0 0 0 0 models\\b.t3d wall.dds endmodel\n"
                             "node\n";
    auto const entries = editor::parse_node_bank(text);
    // Sorting stays within the run between two headers: alpha moves before zeta, but neither
    // crosses the Station nodes header.
    EXPECT_EQ(labels(entries), (std::vector<std::string>{"alpha", "zeta", "# Station nodes", "models/b (wall.dds)",
                                                         "my nodes", "# node"}));
    EXPECT_EQ(*entries[0].text, "node -1 0 a model 0 0 0 0 a.t3d none");
    EXPECT_EQ(*entries[4].text, "node -1 0 h model 0 0 0 0 h.t3d none");
    // Only the label gets forward slashes; the text keeps the backslash as written.
    EXPECT_EQ(*entries[3].text, "node -1 0 b model 0 0 0 0 models\\b.t3d wall.dds endmodel");
}

TEST(node_bank_search, headers_stay_and_templates_under_open_ones_match_without_case) {
    auto const entries = editor::parse_node_bank("loose crate node 1\n"
                                                 "open\nBig Crate node 1\nfence node 1\n"
                                                 "closed\ncrate two node 1\n");
    auto rows_for = [&](char const *search) {
        std::vector<std::string> rows;
        editor::visit_shown_entries(
            entries, search,
            [&](node_bank_entry const &header) {
                rows.push_back("# " + header.label);
                // The return value tells the visitor whether the header is open. Templates below a
                // closed one are skipped, so "crate two" stays hidden even when the search matches
                // it. Those before the first header depend on the search alone.
                return header.label == "open";
            },
            [&](node_bank_entry const &entry) { rows.push_back(entry.label); });
        return rows;
    };
    EXPECT_EQ(rows_for(""), (std::vector<std::string>{"loose crate", "# open", "Big Crate", "fence", "# closed"}));
    EXPECT_EQ(rows_for("CRATE"), (std::vector<std::string>{"loose crate", "# open", "Big Crate", "# closed"}));
    EXPECT_EQ(rows_for("none"), (std::vector<std::string>{"# open", "# closed"}));
}

class node_bank_panel : public test_support::headless_gui {};

TEST_F(node_bank_panel, an_added_text_with_line_breaks_reloads_as_the_same_entry) {
    // The panel reads the file when it is constructed, so the file has to exist first.
    scratch_.write("nodebank.txt", "demo\n");
    nodebank_panel panel;
    ASSERT_EQ(panel.entries.size(), 1u);
    // The file holds one entry per line, so breaks inside a text must go. Each break character
    // becomes a space, so \r\n leaves two, and the final one is trimmed.
    panel.add("node -1 0 crate model 0 0 10 0 crate.t3d none\r\nangles 0 10 0\nendmodel\n");
    panel.add("node -1 0 box model 1 0 10 0 box.t3d red.dds endmodel\n");

    nodebank_panel reloaded;
    auto const expected = std::vector<std::string>{"# demo", "box (red.dds)", "crate"};
    EXPECT_EQ(labels(reloaded.entries), expected);
    EXPECT_EQ(*reloaded.entries[2].text, "node -1 0 crate model 0 0 10 0 crate.t3d none  angles 0 10 0 endmodel");
    // The live panel keeps the order of adding, with crate at 1, while the reloaded one is sorted
    // and has it at 2. The texts must still match.
    ASSERT_EQ(panel.entries.size(), 3u);
    EXPECT_EQ(*panel.entries[1].text, *reloaded.entries[2].text);
    EXPECT_EQ(panel.entries[1].label, "crate");
}

TEST_F(node_bank_panel, a_failed_append_is_reported_and_the_entry_still_joins) {
    // A directory under the bank's name makes both reading and appending fail, whatever the user's
    // file permissions are.
    std::filesystem::create_directory(scratch_.path() / "nodebank.txt");
    // Starts before the panel exists, so it also covers anything logged during construction; the
    // message must come exactly once.
    test_support::log_capture log;
    nodebank_panel panel;
    EXPECT_TRUE(panel.entries.empty());
    panel.add("node -1 0 crate model 0 0 10 0 crate.t3d none endmodel");
    ASSERT_EQ(panel.entries.size(), 1u);
    EXPECT_EQ(log.count_starting("Bad file: cannot append to node bank \"nodebank.txt\""), 1u);
}

TEST_F(node_bank_panel, draws_its_window_with_the_three_modes_and_the_list) {
    scratch_.write("nodebank.txt", "loose node -1 0 a model 0 0 0 0 a.t3d none\ndemo\n");
    start_gui();
    ui_layer layer;
    nodebank_panel panel;
    auto *bank = &panel;
    layer.listed_panels.push_back(bank);
    for (int frame = 0; frame < 2; ++frame) {
        draw_frame(layer);
    }
    ASSERT_NE(drawn_window("Node Bank###Node Bank"), nullptr);
    // Drawing without input must leave the default mode and the empty selection alone.
    EXPECT_EQ(bank->mode, nodebank_panel::modify);
    EXPECT_EQ(bank->selected, nullptr);
}

} // namespace
