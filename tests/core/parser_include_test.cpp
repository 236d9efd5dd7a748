// Include directives of cParser over the fixture scenery tree: parameters, skips, refusals, nesting, node groups.
#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/parser_hooks.h"
#include "core/settings.h"
#include "parser_test_support.h"
#include "test_support.h"

namespace {

using parser_testing::read_all;
using strings = std::vector<std::string>;

constexpr char prefix[] = "tokenizer/";

// Stands in for the simulation's node groups: how many ".inc" files are open.
int open_inc_files = 0;

// The hooks live in one global object, so each test sets them after the base set-up and empties
// them at the end. A hook left behind would go on changing the counter in later tests of the same
// process.
class parser_include_test : public parser_testing::logged_test {
protected:
    void SetUp() override {
        logged_test::SetUp();
        open_inc_files = 0;
        registered_inc_file_hooks() = {.opened = [] { ++open_inc_files; }, .closed = [] { --open_inc_files; }};
    }
    void TearDown() override { registered_inc_file_hooks() = {}; }

    static strings read_file(char const *name, bool to_lower = true, bool load_traction = true) {
        cParser parser(name, cParser::source_kind::file, prefix, load_traction);
        return read_all(parser, to_lower);
    }
    static strings read_text(std::string const &text, bool load_traction = true) {
        cParser parser(text, cParser::source_kind::text, prefix, load_traction);
        return read_all(parser);
    }

    test_support::working_directory cwd{ZQ_TEST_DIR "/fixtures"};
};

TEST_F(parser_include_test, SceneryTreeReadsThroughEveryIncludeForm) {
    global_settings().log_includes = true;
    EXPECT_EQ(read_file("main.scn"),
              (strings{"first", "track_rail_none", "nested_x", "params_done", "after_params", "case_token",
                       "root_leaf", "after_case", "wire", "after_wires", "after_terrain", "scn_token",
                       "after_child"}));
    EXPECT_TRUE(was_logged("including: params.inc"));
    EXPECT_TRUE(was_logged("including: sub/mixed/case.inc"));
    // The terrain file is passed over: no log line, and no "terrain" token between "after_wires"
    // and "after_terrain". The skip test below turns file_binary_terrain off and gets that token
    // once.
    EXPECT_FALSE(was_logged("including: hills_ter.scm"));
}

TEST_F(parser_include_test, ParametersKeepTheirCaseWithoutLowerCasing) {
    // nested.inc has no parameters of its own; "Sub\Mixed\Case.INC" is found ignoring case.
    EXPECT_EQ(read_file("main.scn", false),
              (strings{"first", "track_RAIL_none", "nested_X", "params_done", "after_params", "case_token",
                       "root_leaf", "after_case", "wire", "after_wires", "after_terrain", "scn_token",
                       "after_child"}));
}

TEST_F(parser_include_test, SkipRulesFollowTractionAndTerrainSettings) {
    global_settings().file_binary_terrain = false;
    auto const tokens = read_file("main.scn", true, false);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "wire"), 0);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "terrain"), 1);

    // Skipping an include also drops its parameters up to and including "end", so the "1" must not
    // turn up as a token. Without an "end" the skip runs to the end of the text, as the third line
    // shows.
    EXPECT_EQ(read_text("include tra/w.inc 1 end next", false), strings{"next"});
    EXPECT_EQ(read_text("include TR/w.inc 1 end next", false), strings{"next"}); // lower-cased name
    EXPECT_EQ(read_text("a include tra/w.inc 1 2", false), strings{"a"});        // no "end" at all
}

TEST_F(parser_include_test, UnreachedParameterReferenceStays) {
    // An include without parameters substitutes nothing, so "(p1)" survives. Once there is at
    // least one parameter, a reference past the last one becomes "none" instead.
    EXPECT_EQ(read_text("include noparams.inc end"), strings{"keep_(p1)"});
}

TEST_F(parser_include_test, MissingOrUnreadableIncludeIsReportedAndReadingGoesOn) {
    for (std::string const name : {"missing.inc", "sub"}) { // "sub" is a directory
        // A failed include still consumes everything up to "end", so "x y" is gone and "rest"
        // comes first. Of the two messages, the first carries the prefixed path and the second the
        // name from the directive.
        EXPECT_EQ(read_text("include " + name + " x y end rest"), strings{"rest"}) << name;
        EXPECT_TRUE(was_logged("Failed to open file \"tokenizer/" + name + "\"")) << name;
        EXPECT_TRUE(was_logged("Bad include: can't open file \"" + name + "\"")) << name;
    }
}

TEST_F(parser_include_test, NamesOutsideTheDataTreeAreRefused) {
    // With the prefix the first name becomes "tokenizer/../tokenizer/leaf.inc", which leads back
    // to an existing fixture. It is refused all the same: the ".." in the name decides, not where
    // the path ends up.
    for (std::string const name : {"../tokenizer/leaf.inc", "/etc/hostname"}) {
        EXPECT_EQ(read_text("include " + name + " end rest"), strings{"rest"}) << name;
        EXPECT_TRUE(was_logged("Bad file: refused path outside the data tree \"" + name + "\"")) << name;
        EXPECT_TRUE(was_logged("Failed to open file \"tokenizer/" + name + "\"")) << name;
        EXPECT_TRUE(was_logged("Bad include: can't open file \"" + name + "\"")) << name;
    }
}

TEST_F(parser_include_test, SelfIncludingFileIsRefused) {
    {
        // The block ends the parser's life before the counter is read below, so the zero also
        // covers files closed by its destructor.
        cParser parser("self.inc", cParser::source_kind::file, prefix);
        auto const tokens = read_all(parser);
        EXPECT_EQ(tokens, strings(1, "self_token"));
    }
    EXPECT_TRUE(was_logged("Bad include: can't open file \"self.inc\""));
    EXPECT_EQ(open_inc_files, 0);
}

TEST_F(parser_include_test, OtherSpellingsOfAnOpenFileAreRefused) {
    // Each spelling not yet open would include the file again: with n of them every order is read.
    test_support::scratch_directory scratch;
    test_support::working_directory here{scratch.path()};
    std::string text = "t ";
    for (auto const *spelling : {"f.scn", "./f.scn", ".//f.scn", "F.SCN", "./././f.scn"}) {
        text += std::string("include ") + spelling + " end ";
    }
    // The quotes keep the zero byte inside the name, as outside them it would split the token.
    // Code that passes the name on as a C string would see only "f.scn" and open the file again.
    text += std::string("include \"f.scn") + '\0' + "x\" end\n";
    scratch.write("f.scn", text);
    cParser parser("f.scn", cParser::source_kind::file, "");
    EXPECT_EQ(read_all(parser), strings(1, "t"));
}

TEST_F(parser_include_test, IncludeChainDeeperThan32IsRefused) {
    // l0.scn includes l1.inc, which includes l2.inc, ... every file of the chain exists.
    test_support::scratch_directory scratch;
    test_support::working_directory here{scratch.path()};
    // More files than the limit lets in, so l33.inc exists and only the depth can be the reason it
    // is not read.
    constexpr int files = 36;
    for (int level = 0; level < files; ++level) {
        auto const name = level == 0 ? std::string("l0.scn") : "l" + std::to_string(level) + ".inc";
        scratch.write(name, "t" + std::to_string(level) + " include l" + std::to_string(level + 1) +
                                ".inc end after" + std::to_string(level) + "\n");
    }
    strings expected;
    // l0.scn plus 32 nested includes make 33 files, so "t32" is the last opening token. Refusing
    // l33.inc ends nothing else: each file goes on behind its own "end", innermost first, giving
    // "after32" down to "after0".
    for (int level = 0; level <= 32; ++level) {
        expected.push_back("t" + std::to_string(level));
    }
    for (int level = 32; level >= 0; --level) {
        expected.push_back("after" + std::to_string(level));
    }
    {
        cParser parser("l0.scn", cParser::source_kind::file, "");
        EXPECT_EQ(read_all(parser), expected);
    }
    EXPECT_TRUE(was_logged("Bad include: can't open file \"l33.inc\""));
    // The depth is checked before any attempt to open the file; a missing file would have logged
    // this message as well.
    EXPECT_FALSE(was_logged("Failed to open file \"l33.inc\""));
    EXPECT_EQ(open_inc_files, 0);
}

TEST_F(parser_include_test, ByteOrderMarkAndLineEndsOfFiles) {
    EXPECT_EQ(read_file("bom.txt"), (strings{"first", "second"}));
    EXPECT_EQ(read_text("include bom.txt end"), (strings{"first", "second"}));

    // A CRLF line's token ends at the '\r', so its newline is counted only with the next token.
    cParser crlf("crlf.txt", cParser::source_kind::file, prefix);
    crlf.fetch_tokens(1);
    EXPECT_EQ(crlf.line_number(), 1);
    crlf.fetch_tokens(1);
    EXPECT_EQ(crlf.peek(), "two");
    EXPECT_EQ(crlf.line_number(), 2);
    // No token is left, yet the failed fetch still passes the last newline, which brings the count
    // to 3.
    EXPECT_FALSE(crlf.fetch_tokens(1));
    EXPECT_EQ(crlf.line_number(), 3);
}

TEST_F(parser_include_test, QuotedTextInAFile) {
    cParser parser("quoting.txt", cParser::source_kind::file, prefix);
    EXPECT_EQ(read_all(parser), (strings{"name", "Two Words", "multi\nline", "after", "a;b//c", "xy zw"}));
    EXPECT_EQ(parser.line_number(), 4);
}

TEST_F(parser_include_test, LinePositionFollowsTheInnermostFile) {
    cParser parser("main.scn", cParser::source_kind::file, prefix);
    parser.fetch_tokens(1);
    EXPECT_EQ(parser.current_file_name(), "tokenizer/main.scn");
    EXPECT_EQ(parser.own_line_number(), 3);
    parser.fetch_tokens(1);
    EXPECT_EQ(parser.peek(), "track_rail_none");
    EXPECT_EQ(parser.current_file_name(), "tokenizer/params.inc");
    EXPECT_EQ(parser.line_number(), 2);
    // While an include is being read, the file name and line number are those of the included file
    // and own_line_number answers -1. It gave 3 above, when main.scn itself was the innermost
    // file.
    EXPECT_EQ(parser.own_line_number(), -1);
}

TEST_F(parser_include_test, IncFilesHoldANodeGroupWhileOpen) {
    auto const depth = [] { return open_inc_files; };
    cParser parser("main.scn", cParser::source_kind::file, prefix);
    struct step {
        char const *token;
        int depth;
    };
    global_settings().file_binary_terrain = false;
    // Each depth is the count right after its token is taken: 1 in params.inc, 2 in nested.inc, 1
    // again for the rest of params.inc, then 0 at "after_params", when both are closed.
    step const steps[] = {{"first", 0},        {"track_RAIL_none", 1}, {"nested_X", 2}, {"params_done", 1},
                          {"after_params", 0}, {"case_token", 1},      {"root_leaf", 2}, {"after_case", 0},
                          {"wire", 1},         {"after_wires", 0},     {"terrain", 0},  {"after_terrain", 0},
                          {"scn_token", 0},    {"after_child", 0}};
    for (auto const &expected : steps) {
        ASSERT_EQ(parser.take_string(false), expected.token); // names as written: "Case.INC" too
        EXPECT_EQ(depth(), expected.depth) << expected.token;
    }
    EXPECT_EQ(depth(), 0);
}

TEST_F(parser_include_test, LineFormTakesEveryLineBeginningWithInclude) {
    cParser lines("lines.txt", cParser::source_kind::file, prefix);
    EXPECT_EQ(read_all(lines, false, "\n\r"), (strings{"first line", "sub line a", "sub line two", "last line"}));
    EXPECT_TRUE(was_logged("Bad include: can't open file \"s\"")); // "includes are not names"

    // With a tab among the delimiters the line is no longer taken as a directive and comes back
    // whole as text. The line form needs delimiters that are line ends alone, as above.
    cParser tabs("lines.txt", cParser::source_kind::file, prefix);
    EXPECT_EQ(read_all(tabs, false, "\n\r\t"),
              (strings{"first line", "include sub.txt a b end", "includes are not names", "last line"}));
}

TEST_F(parser_include_test, RandomIncludeNameLeavesQueuedTokensAlone) {
    cParser parser("first include [ leaf.inc ] end last", cParser::source_kind::text, prefix);
    parser.allow_random_choice = true;
    // The include is met while "first" already waits in the queue. Choosing the name reads tokens
    // too, and these must neither clear nor join the three asked for. A single alternative keeps
    // the result independent of any draw.
    ASSERT_TRUE(parser.fetch_tokens(3));
    std::string a, b, c;
    parser.pop_string(a).pop_string(b).pop_string(c);
    EXPECT_EQ((strings{a, b, c}), (strings{"first", "root_leaf", "last"}));
}

TEST_F(parser_include_test, AutoClearOffAccumulatesAcrossTheIncludeBoundary) {
    cParser parser("a include leaf.inc end b", cParser::source_kind::text, prefix);
    parser.set_auto_clear(false);
    // With clearing off, the argument is the number of tokens to have waiting, so each call adds
    // one. With it on, the second call would drop "a".
    parser.fetch_tokens(1);
    parser.fetch_tokens(2);
    parser.fetch_tokens(3);
    std::string a, b, c;
    parser.pop_string(a).pop_string(b).pop_string(c);
    EXPECT_EQ((strings{a, b, c}), (strings{"a", "root_leaf", "b"}));
}

} // namespace

namespace {

// A reader keeps the files its includes opened; a file met again, in another spelling or with other
// parameters, reads exactly as a reader that opens it afresh.
TEST_F(parser_include_test, RepeatedIncludesReadAsFreshOnes) {
    // params.inc comes back with its first parameters after a run with others, so neither kept
    // text nor kept parameters may leak from one include into the next.
    std::vector<std::string> const directives = {"include params.inc A B end", "include PARAMS.INC C D end",
                                                 "include params.inc A B end", "include sub\\mixed\\case.inc end",
                                                 "include Sub/Mixed/Case.INC end"};
    strings expected;
    std::string together;
    for (auto const &directive : directives) {
        auto const alone = read_text(directive);
        expected.insert(expected.end(), alone.begin(), alone.end());
        together += directive + "\n";
    }
    EXPECT_EQ(read_text(together), expected);
    // Guards against an empty comparison: if the includes all failed, both lists would be equal
    // without holding a token.
    EXPECT_GT(expected.size(), directives.size());
}

} // namespace
