// Scenery words: which texts stay bare, the quoted form, and the round trip through the tokenizer.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/word_text.h"

namespace {

// The word between two others reads back as the text, by a reader that keeps the case or lowers it.
void expect_read_back(std::string const &word, std::string const &text, bool lowered)
{
    cParser parser("before " + word + " after", cParser::source_kind::text);
    EXPECT_EQ(parser.next_token(lowered), "before");
    EXPECT_EQ(parser.next_token(lowered), text) << word << (lowered ? " lowered" : "");
    EXPECT_EQ(parser.next_token(lowered), "after");
}

TEST(word_text, texts_read_back_unchanged_through_the_tokenizer)
{
    struct row {
        std::string text;
        std::string word; // the written form
    };
    row const rows[] = {
        {"plain", "plain"},
        {"MixedCase", "MixedCase"},
        {"a|b,c", "a|b,c"},
        {"x/y*z", "x/y*z"},
        {"two words", "\"two words\""},
        {"semi;colon", "\"semi;colon\""},
        {"tab\there", "\"tab\there\""},
        {"new\nline", "\"new\nline\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "back\\slash"},
        {"back\\ slash", "\"back\\\\ slash\""},
        {"a//b", "\"a//b\""},
        {"a/*b", "\"a/*b\""},
        {"//", "\"//\""},
        {"\xb9\xe6", "\xb9\xe6"},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(scenery_word(r.text), r.word);
        std::ostringstream stream;
        write_word(stream, r.text);
        EXPECT_EQ(stream.str(), r.word);
        expect_read_back(r.word, r.text, false);
    }
}

TEST(word_text, a_field_read_lower_cased_keeps_its_capitals_only_quoted)
{
    struct row {
        std::string text;
        std::string word;
    };
    row const rows[] = {
        {"mytex", "mytex"},
        {"MyTex", "\"MyTex\""},
        {"*Lamps", "\"*Lamps\""},
        {"dir/Tex.dds", "\"dir/Tex.dds\""},
        {"two words", "\"two words\""},
        {"\xb9\xe6", "\xb9\xe6"}, // no ASCII capital: nothing to lower
    };
    for (auto const &r : rows) {
        std::ostringstream stream;
        write_case_kept_word(stream, r.text);
        EXPECT_EQ(stream.str(), r.word) << r.text;
        expect_read_back(r.word, r.text, true);
    }
}

TEST(word_text, the_empty_text_is_written_as_an_empty_quote)
{
    EXPECT_EQ(scenery_word(""), "\"\"");
}

} // namespace
