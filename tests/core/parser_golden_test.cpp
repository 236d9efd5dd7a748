// cParser against token lists recorded from the fixtures and the demo scenery: every token, its line and its case.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "parser_test_support.h"
#include "test_support.h"

namespace {

struct reading_mode {
    char const *label;
    bool to_lower;
    char const *delimiters;
};

// The sets the readers use: words lower-cased and as written, whole lines, vectors with brackets.
constexpr reading_mode modes[] = {
    {"lower", true, "\n\r\t ;"},
    {"written", false, "\n\r\t ;"},
    {"lines", false, "\n\r"},
    {"vector", false, "\n\r\t  ,;[]"},
};

// One line per token: the line the reader is on after it, then the token with its control bytes escaped.
std::string token_listing(cParser &parser, reading_mode const &mode) {
    std::string listing;
    while (parser.fetch_tokens(1, mode.to_lower, mode.delimiters)) {
        std::string token;
        parser.pop_string(token);
        listing += std::to_string(parser.line_number()) + '\t';
        for (char const c : token) {
            auto const byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || c == '\\') {
                static constexpr char digits[] = "0123456789abcdef";
                listing += "\\x";
                listing += digits[byte >> 4];
                listing += digits[byte & 15];
            } else {
                listing += c;
            }
        }
        listing += '\n';
    }
    return listing;
}

std::string file_listing(std::string const &prefix, std::string const &name) {
    std::string listing;
    for (auto const &mode : modes) {
        cParser parser(name, cParser::source_kind::file, prefix);
        listing += std::string("== ") + mode.label + '\n' + token_listing(parser, mode);
    }
    return listing;
}

std::string golden(std::string const &name) {
    std::ifstream file(std::string(ZQ_TEST_DIR) + "/fixtures/tokenizer_golden/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class parser_golden_test : public parser_testing::logged_test {};

TEST_F(parser_golden_test, FixtureFilesYieldTheRecordedTokens) {
    test_support::working_directory cwd{ZQ_TEST_DIR "/fixtures"};
    for (auto const *name : {"bom.txt", "crlf.txt", "lines.txt", "main.scn", "params.inc", "quoting.txt", "sub.txt",
                             "self.inc", "nested.inc"}) {
        EXPECT_EQ(file_listing("tokenizer/", name), golden(std::string(name) + ".tokens")) << name;
    }
}

TEST_F(parser_golden_test, DemoSceneryYieldsTheRecordedTokens) {
    test_support::working_directory cwd{std::string(ZQ_SOURCE_DIR) + "/content"};
    EXPECT_EQ(file_listing("scenery/", "demo.scn"), golden("demo.scn.tokens"));
}

TEST_F(parser_golden_test, TextWithEveryConstructYieldsTheRecordedTokens) {
    // Comments of both kinds, a block comment that opens right after its own slash, quotes with escapes,
    // a quote inside a word, mixed case, tabs, semicolons, a zero byte and an unclosed comment at the end.
    std::string const text = std::string("\xEF\xBB\xBF" "First Word;Second\tTHIRD\r\n"
                                         "a//line comment\nb/*block\ncomment*/c /*/ still */ d\n"
                                         "q\"Quoted \\\" Text\"Tail \"\" e\n"
                                         "[1.5,2,-3e2] ,x, *star/ slash/\n") +
                             std::string("zero\0byte", 9) + " end /* open";
    std::string listing;
    for (auto const &mode : modes) {
        cParser parser(text, cParser::source_kind::text);
        listing += std::string("== ") + mode.label + '\n' + token_listing(parser, mode);
    }
    EXPECT_EQ(listing, golden("constructs.tokens"));
}

} // namespace
