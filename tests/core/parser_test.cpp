// Tokens, comments, quotes, parameters, numeric conversions, the queue, random choice and progress of cParser.
#include <cfloat>
#include <climits>
#include <cstring>
#include <locale>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/parser_numbers.h"
#include "tests/core/number_reference.h"
#include "core/random.h"
#include "core/settings.h"
#include "parser_test_support.h"
#include "test_support.h"

namespace {

using parser_testing::read_all;
using strings = std::vector<std::string>;

class parser_test : public parser_testing::logged_test {};

struct token_case {
    char const *label;
    std::string input;
    bool to_lower;
    char const *delimiters;
    strings parameters;
    strings expected;
};

constexpr char words[] = "\n\r\t ;";

// In the parameter rows references count from 1: with {"RAIL", "X"}, "(p1)" gives RAIL, while
// "(p3)" lies past the end and gives "none", as "(p0)" does. An empty parameter list turns
// substitution off, which is why "(p1)" alone stays as it is.
TEST_F(parser_test, TextSourcesSplitIntoTheExpectedTokens) {
    token_case const cases[] = {
        {"lower-casing", "Abc;DEF", true, words, {}, {"abc", "def"}},
        {"high bytes unchanged", "X\xA5Y \xC6", true, words, {}, {"x\xA5y", "\xC6"}},
        {"zero byte splits", std::string("a\0b", 3), false, "\n", {}, {"a", "b"}},
        {"line comment", "a//x\nb", true, words, {}, {"a", "b"}},
        {"block comment", "a/*x\ny*/b", true, words, {}, {"a", "b"}},
        {"opener cuts a word", "http://x", true, words, {}, {"http:"}},
        {"closer needs its own characters", "/*/ x */b", true, words, {}, {"b"}},
        {"unterminated comment", "a /* x", true, words, {}, {"a"}},
        {"quote inside a word", "abc\"d e\"f", true, words, {}, {"abcd ef"}},
        {"escaped quote", "\"a\\\"b\"", true, words, {}, {"a\"b"}},
        {"backslash is no escape letter", "\"a\\nb\"", true, words, {}, {"anb"}},
        {"empty quotes", "\"\"", true, words, {}, {}},
        {"quoted text keeps case", "\"MiXed Case\" Up", true, words, {}, {"MiXed Case", "up"}},
        {"quoted delimiters and openers", "\"a;b//c\"", true, words, {}, {"a;b//c"}},
        {"byte-order mark alone", "\xEF\xBB\xBF x", true, words, {}, {"x"}},
        {"byte-order mark on a word", "\xEF\xBB\xBF" "abc def", true, words, {}, {"abc", "def"}},
        {"upper-case include is text", "INCLUDE x", false, words, {}, {"INCLUDE", "x"}},
        {"lines skip empty lines", "one two\r\n\r\nthree", false, "\n\r", {}, {"one two", "three"}},
        {"parameter reference without parameters", "(p1)", true, words, {}, {"(p1)"}},
        {"parameters lower-cased", "track_(p1)_(p3)", true, words, {"RAIL", "X"}, {"track_rail_none"}},
        {"parameters as written", "track_(p1)_(p3)", false, words, {"RAIL", "X"}, {"track_RAIL_none"}},
        {"any (p counts", "sign(poland).tga", true, words, {"RAIL"}, {"signnone.tga"}},
        {"unclosed reference", "x(p2", false, words, {"A", "B"}, {"xB"}},
        {"parameter zero", "(p0)", false, words, {"A"}, {"none"}},
    };
    for (auto const &row : cases) {
        cParser parser(row.input, cParser::source_kind::text, "", true, row.parameters);
        EXPECT_EQ(read_all(parser, row.to_lower, row.delimiters), row.expected) << row.label;
    }
}

// Control bytes that are no delimiter belong to the word, wherever a 16-byte block of the input ends.
TEST_F(parser_test, ControlBytesThatAreNoDelimiterStayInTheWord) {
    // The word has 26 letters, so it is longer than one 16-byte block. Its first 16 letters fill a
    // block exactly, which makes the \x01 in the second row the first byte of the next one.
    std::string const long_word = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    token_case const cases[] = {
        {"vertical tab and form feed", "a\vB\fc d", true, words, {}, {"a\vb\fc", "d"}},
        {"control byte after a block", long_word.substr(0, 16) + "\x01" + "Q r", true, words, {},
         {"abcdefghijklmnop\x01q", "r"}},
        {"tab is no delimiter here", "x\ty z", false, " ", {}, {"x\ty", "z"}},
        {"long words with mixed case", long_word + " " + long_word + long_word, true, words, {},
         {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"}},
    };
    for (auto const &row : cases) {
        // a long tail keeps every token inside the vector-compared part of the input
        cParser parser(row.input + std::string(40, ' '), cParser::source_kind::text, "", true, row.parameters);
        // The 40 added spaces are delimiters in both sets used here, so they bring no extra token.
        EXPECT_EQ(read_all(parser, row.to_lower, row.delimiters), row.expected) << row.label;
    }
}

TEST_F(parser_test, LineNumberCountsNewlinesInDelimitersCommentsAndQuotes) {
    cParser comment("a/*x\ny*/b", cParser::source_kind::text);
    EXPECT_EQ(comment.line_number(), 1);
    comment.fetch_tokens(1);
    EXPECT_EQ(comment.peek(), "a");
    // The comment that ends "a" is consumed together with it, so the newline inside counts
    // although "b" has not been read yet.
    EXPECT_EQ(comment.line_number(), 2);

    // The newline ending a token is counted with it: the number runs one ahead.
    cParser lines("one\ntwo \"x\ny\" z", cParser::source_kind::text);
    lines.fetch_tokens(1);
    EXPECT_EQ(lines.line_number(), 2);
    // The two tokens are "two" and the quoted text; the newline inside the quotes takes the count
    // from 2 to 3. "z" stays unread.
    lines.fetch_tokens(2);
    EXPECT_EQ(lines.line_number(), 3);
    EXPECT_EQ(lines.own_line_number(), 3);
    EXPECT_EQ(lines.current_file_name(), "");
}

TEST_F(parser_test, RunawayParameterSubstitutionStopsWithOneMessage) {
    // The parameter's value is a reference to itself, so replacing "(p1)" gives "(p1)" again
    // without end. Substitution gives up and leaves the reference as text. Both words run into
    // this, yet the message may appear once only, so the log lines are counted instead of merely
    // searched.
    cParser parser("x(p1)y (p1)", cParser::source_kind::text, "", true, {"(p1)"});
    EXPECT_EQ(read_all(parser, false), (strings{"x(p1)y", "(p1)"}));
    auto const message = "Bad include: parameter substitution does not end, file \"\"";
    auto const lines = logged();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), message), 1);
}

using test_support::extracted;
using test_support::same_bits;

TEST_F(parser_test, NumberConversionsMatchStreamExtraction) {
    // Several values sit on type limits: 16777217 is 2^24 + 1 and 9007199254740993 is 2^53 + 1,
    // the first whole numbers a float and a double cannot hold, while 2147483648 and 4294967296
    // are one past the int and unsigned maximum. Malformed texts such as "1e" count too: the value
    // the stream leaves after a failure is the one expected.
    char const *const tokens[] = {
        "0", "-0", "+5", "12", "12.5", "12.5.3", "-7.25", "1e3", "1E-2", "1e", "1.5e", "1e+", ".5", "5.", "-",
        "+", "", " 42", "abc", "nan", "inf", "-inf", "0x1A", "1,5", "007", "0.1", "0.3", "3.14159265358979",
        "123456.7", "1234567", "12345678", "0.000001", "16777217", "9007199254740993", "-2147483648",
        "2147483647", "2147483648", "-2147483649", "4294967295", "4294967296", "-1", "-4294967295",
        "-4294967296", "99999999999999999999", "1e999", "-1e999", "1e-999", "1e-40", "2.5e-324",
        "123456789012345678", "0.0000000001", "8388608.5", "0.45", "1.0000001", "100000000000000000000.5",
        "12abc", "-.5", "1.2.3e4", "0012.5", "-000.000125", "00000000000000001.5", "0000000123456.75"};
    for (std::string const token : tokens) {
        EXPECT_EQ(token_to_int(token), extracted<int>(token)) << token;
        EXPECT_EQ(token_to_uint(token), extracted<unsigned>(token)) << token;
        EXPECT_TRUE(same_bits(token_to_float(token), extracted<float>(token))) << token;
        EXPECT_TRUE(same_bits(token_to_double(token), extracted<double>(token))) << token;
    }
}

TEST_F(parser_test, NumberConversionsOnRandomPlainDecimalsMatchStreamExtraction) {
    std::mt19937 engine(7);
    for (int i = 0; i < 20000; ++i) {
        // The whole part has up to 8 digits and the fraction up to 7, so a token has at most 15
        // digits, more than a float can carry. Cutting leaves at least one digit before the point
        // but may leave none after it, as in "12.".
        auto const whole = std::to_string(engine() % 100000000);
        auto const fraction = std::to_string(engine() % 10000000);
        auto const token = (i % 3 == 0 ? "-" : "") + whole.substr(0, 1 + engine() % whole.size()) + "." +
                           fraction.substr(0, engine() % (fraction.size() + 1));
        ASSERT_TRUE(same_bits(token_to_float(token), extracted<float>(token))) << token;
        ASSERT_TRUE(same_bits(token_to_double(token), extracted<double>(token))) << token;
    }
}

TEST_F(parser_test, PopsConvertTheFrontToken) {
    cParser parser("12.5 1e3 abc +5 nan inf 1e999 -1 -1", cParser::source_kind::text);
    ASSERT_TRUE(parser.fetch_tokens(9));
    // Each start value differs from the result expected below, so a pop that left its target alone
    // would show.
    int whole = -1, letters = -1, plus = -1, negative = 7;
    float thousand = 0, not_a_number = -1, infinity = -1, huge = 0;
    unsigned wrapped = 0;
    parser.pop_int(whole).pop_float(thousand).pop_int(letters).pop_int(plus);
    parser.pop_float(not_a_number).pop_float(infinity).pop_float(huge).pop_uint(wrapped).pop_int(negative);
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(thousand, 1000.0f);
    EXPECT_EQ(letters, 0);
    EXPECT_EQ(plus, 5);
    // The words "nan" and "inf" are not numbers to the conversion and give 0, whereas "1e999" is a
    // number too large for a float and is held at FLT_MAX. The unsigned "-1" wraps to 2^32 - 1.
    EXPECT_EQ(not_a_number, 0.0f);
    EXPECT_EQ(infinity, 0.0f);
    EXPECT_EQ(huge, FLT_MAX);
    EXPECT_EQ(wrapped, 4294967295u);
    EXPECT_EQ(negative, -1);

    // An empty queue leaves every target untouched.
    std::string text = "kept";
    double real = 2.5;
    bool flag = true;
    parser.pop_string(text).pop_double(real).pop_bool(flag).pop_int(whole).pop_uint(wrapped).pop_float(huge);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(real, 2.5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(whole, 12);
}

TEST_F(parser_test, PopBoolIsTrueOnlyForTrueYesAndOne) {
    cParser parser("TRUE true yes 1 no 2 Yes", cParser::source_kind::text);
    // Read as written, since lower-casing would turn "TRUE" and "Yes" into accepted words.
    ASSERT_TRUE(parser.fetch_tokens(7, false));
    // The exact opposite of the expected values, so every pop has to write its target.
    bool values[7] = {true, false, false, false, true, true, true};
    for (auto &value : values) {
        parser.pop_bool(value);
    }
    bool const expected[7] = {false, true, true, true, false, false, false};
    EXPECT_TRUE(std::equal(std::begin(values), std::end(values), std::begin(expected)));
}

TEST_F(parser_test, TakesReadVectorsAndDefaultToZero) {
    cParser commas("1,2;3", cParser::source_kind::text);
    EXPECT_EQ(commas.take_vec3(), glm::vec3(1, 2, 3));
    cParser brackets("[0.5 1 2]", cParser::source_kind::text);
    EXPECT_EQ(brackets.take_vec3(), glm::vec3(0.5f, 1, 2));
    cParser short_vector("4 5", cParser::source_kind::text);
    EXPECT_EQ(short_vector.take_vec3(), glm::vec3(4, 5, 0));
    cParser doubles("0.1 -2 3e2", cParser::source_kind::text);
    // The 0.1 is compared as a double, so a detour through float would fail here.
    EXPECT_EQ(read_dvec3(doubles), glm::dvec3(0.1, -2, 300));

    cParser numbers("7 2.5", cParser::source_kind::text);
    EXPECT_EQ(numbers.take_int(), 7);
    EXPECT_EQ(numbers.take_double(), 2.5);
    // A take from an exhausted source returns zero or an empty string, whereas a pop leaves its
    // target as it was.
    EXPECT_EQ(numbers.take_int(), 0);
    EXPECT_EQ(numbers.take_double(), 0.0);
    EXPECT_EQ(numbers.take_string(), "");
    EXPECT_EQ(numbers.peek(), "");
}

TEST_F(parser_test, AutoClearDecidesWhetherFetchesAccumulate) {
    cParser parser("a b c d e", cParser::source_kind::text);
    parser.fetch_tokens(2);
    parser.fetch_tokens(1);
    EXPECT_EQ(parser.peek(), "c");

    parser.set_auto_clear(false);
    EXPECT_FALSE(parser.auto_clear_enabled());
    parser.push_text("x");
    parser.fetch_tokens(2); // "c" still waits: one more token is read, from the pushed text
    EXPECT_EQ(parser.take_string(), "c");
    EXPECT_EQ(parser.take_string(), "x");
    // Only "d" and "e" are left, so four tokens cannot be had and the call reports failure. What
    // it did read stays in the queue and can still be taken.
    EXPECT_FALSE(parser.fetch_tokens(4));
    EXPECT_EQ(parser.take_string(), "d");
}

TEST_F(parser_test, PushedTextIsReadBeforeTheRest) {
    cParser parser("a b", cParser::source_kind::text);
    EXPECT_EQ(parser.take_string(), "a");
    parser.push_text("X y");
    // The space behind "a" was consumed with it, so nothing but the end of the pushed text
    // separates "y" from "b". That end has to finish the word, or "yb" would come out.
    EXPECT_EQ(read_all(parser), (strings{"x", "y", "b"}));
}

class random_choice_test : public parser_test {
protected:
    // Each call builds a new parser but draws from the one global engine, so the draws of
    // successive calls add up until the settings are reset.
    std::string choose(std::string const &text) {
        cParser parser(text, cParser::source_kind::text);
        return read_random_choice(parser, words);
    }
    // The engine as it stands after `draws` draws from the start seed.
    static std::mt19937 after_draws(int draws) {
        std::mt19937 engine(5489);
        engine.discard(draws);
        return engine;
    }
    static std::mt19937 &engine() { return global_settings().simulation_random_engine; }
};

TEST_F(random_choice_test, BracketedListsDrawWithTheSimulationEngine) {
    // A list of n alternatives costs n - 1 draws: two for three names, three for four. Comparing
    // whole engines checks the number of draws as well as the choice; one draw too many would
    // shift every later random result of the simulation.
    EXPECT_EQ(choose("[ a b c ]"), "c");
    EXPECT_EQ(engine(), after_draws(2));

    global_settings() = sim_settings{};
    EXPECT_EQ(choose("[ a b c d ]"), "c");
    EXPECT_EQ(engine(), after_draws(3));

    global_settings() = sim_settings{};
    EXPECT_EQ(choose("[ x ]"), "x");
    EXPECT_EQ(choose("[ ]"), "");
    EXPECT_EQ(choose("[ a\\b ]"), "a/b");
    EXPECT_EQ(choose("Dir\\Name"), "dir/name");
    // Covers the four calls since the reset: a list with one alternative or none, and a plain
    // word, must not touch the engine.
    EXPECT_EQ(engine(), after_draws(0));
}

TEST_F(random_choice_test, InnerListIsResolvedFirst) {
    auto const result = choose("[ [ p q ] r ]");
    std::mt19937 reference(5489);
    // Repeats the choice by hand: the inner pair is shuffled first, its front string takes the
    // list's place beside "r", and then the outer pair is shuffled. The order matters because both
    // shuffles draw from the same sequence.
    strings inner{"p", "q"};
    shuffle_strings(inner, reference);
    strings outer{inner.front(), "r"};
    shuffle_strings(outer, reference);
    EXPECT_EQ(result, outer.front());
    EXPECT_EQ(engine(), reference);
}

TEST_F(random_choice_test, DeepNestingCountsExtraBracketsAsAlternatives) {
    std::string text;
    // None of the 10000 brackets is closed. With 64 of them opening lists, the other 9936 are
    // alternatives, and since each is "[" the draw cannot change the result.
    for (int i = 0; i < 10000; ++i) {
        text += "[ ";
    }
    // 64 lists open; the brackets beyond them are the innermost list's alternatives.
    EXPECT_EQ(choose(text), "[");
}

class progress_test : public parser_test {
protected:
    // 100 tokens of ten bytes each, newline included.
    static std::string thousand_bytes() {
        std::string text;
        for (int i = 0; i < 100; ++i) {
            // The padding brings the number to four digits: 7 becomes "0007", and with "token" and
            // the newline that makes ten bytes.
            text += "token" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + "\n";
        }
        return text;
    }
    test_support::scratch_directory scratch;
    // Must stay below scratch: members are initialised in the order of declaration, and this one
    // needs the directory's path.
    test_support::working_directory cwd{scratch.path()};
};

TEST_F(progress_test, OwnProgressFollowsTheReadPosition) {
    scratch.write("big.txt", thousand_bytes());
    cParser parser("big.txt");
    EXPECT_EQ(parser.progress_percent(), 0);
    // Fifty tokens are 500 of the 1000 bytes. Progress has to count what the tokens used up,
    // newline included, not what was loaded ahead of them.
    parser.fetch_tokens(50);
    EXPECT_EQ(parser.progress_percent(), 50);
    parser.fetch_tokens(50);
    EXPECT_EQ(parser.progress_percent(), 100);
    EXPECT_EQ(parser.total_progress_percent(), 100);
}

TEST_F(progress_test, EmptyOrUnopenedSourcesReportZero) {
    scratch.write("empty.txt", "");
    cParser empty("empty.txt");
    // A size of zero must not be divided by; the answer is 0 even though the file opened properly.
    EXPECT_EQ(empty.progress_percent(), 0);
    EXPECT_FALSE(empty.stream_failed());
    cParser missing("missing.txt");
    EXPECT_TRUE(missing.stream_failed());
    EXPECT_EQ(missing.progress_percent(), 0);
    EXPECT_EQ(missing.total_progress_percent(), 0);
    EXPECT_EQ(missing.line_number(), 0);
    EXPECT_EQ(missing.take_string(), "");
    EXPECT_TRUE(was_logged("Failed to open file \"missing.txt\""));
    cParser text("", cParser::source_kind::text);
    EXPECT_EQ(text.progress_percent(), 0);
}

TEST_F(progress_test, TotalProgressAddsTheChildsShareOfTheRest) {
    auto outer = std::string("include big.txt end\n");       // 20 bytes
    outer += std::string(79, 'x') + "\n";                       // 100 bytes in all
    scratch.write("outer.txt", outer);
    scratch.write("big.txt", thousand_bytes());
    cParser parser("outer.txt");
    parser.fetch_tokens(50);
    // The directive fills the first 20 of the 100 bytes, so the outer file stands at 20 while the
    // child is read. The child is at 500 of 1000 bytes and its 50 percent is scaled to the
    // remaining 80, which adds 40 and makes a total of 60.
    EXPECT_EQ(parser.progress_percent(), 20);
    EXPECT_EQ(parser.total_progress_percent(), 20 + 50 * 80 / 100);
}

} // namespace
