// The .po reader, escapes, the cached lookups, format checking and the built-in label tables.
#include "core/translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/logs.h"
#include "core/settings.h"
#include "test_support.h"

namespace {

// Feeds .po text, from fixture files or from strings, through the parser and checks what the
// lookups then return. Two small loaders run the parser until it reports the end, and the tests
// query the filled table. Tests on the fixture class start from default settings with the debug
// log off, because translation messages are read back from the recent log lines. A text without a
// translation comes back as it was passed in, often as the very same pointer or reference, and
// several tests rely on that.
std::string const fixtures = std::string(ZQ_TEST_DIR) + "/fixtures/translation/";

void load_file(translation_table &table, std::string const &name) {
    std::ifstream input(fixtures + name, std::ios::binary);
    // ASSERT_TRUE leaves only this helper when the file is missing; the calling test goes on and
    // its lookups then fail too.
    ASSERT_TRUE(input.is_open()) << name;
    // The parser is called again until it returns false, so the loop body has nothing to do.
    while (table.parse_po(input)) {
    }
}

void load_text(translation_table &table, std::string const &text) {
    std::istringstream input(text);
    while (table.parse_po(input)) {
    }
}

class translation_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0; // messages reach only the recent-lines buffer
    }
    void TearDown() override { global_settings() = sim_settings{}; }

    std::string last_log_line() const {
        // An empty buffer gives an empty string, as calling back() on it would be undefined.
        auto const lines = log_recent_lines();
        return lines.empty() ? std::string() : lines.back();
    }

    translation_table table;
};

TEST_F(translation_test, EntryRules) {
    load_file(table, "entries.po");
    struct lookup_case {
        std::string key;
        std::string expected;
    };
    // The context and the text are joined by the byte 0x1D to form one key. That literal is split
    // because F is a hex digit and would otherwise be read as part of the escape. A singular and
    // its plural are joined with nothing between them.
    lookup_case const cases[] = {
        {"Brake", "Hamulec"},                      // the first of two entries stays
        {"File", "File"},                          // stored only under its context
        {"menu\x1D" "File", "Plik"},
        {"Long text", "Dlugi tekst"},              // continuation lines join
        {"%d car%d cars", "%d wagon%d wagony"},    // plural lines add to their field
        {"After stray", "Po"},                     // a stray line only ends an empty entry
        {"Empty", "Empty"},                        // an empty msgstr is not stored
        {"", ""},
    };
    for (auto const &test : cases) {
        EXPECT_EQ(table.lookup(test.key), test.expected) << test.key;
    }
    // The five are Brake, File under its context, Long text, the plural pair and After stray.
    EXPECT_EQ(table.entries().size(), 5u);
}

TEST_F(translation_test, LineEndingsAndTheLastEntry) {
    load_file(table, "crlf.po");
    EXPECT_EQ(table.lookup(std::string("Door")), "Drzwi");
    EXPECT_EQ(table.lookup(std::string("Light")), "Swiatlo");
    EXPECT_EQ(table.entries().size(), 2u);

    translation_table last;
    // The last line has no line break, yet its entry must still be stored when the input ends.
    load_file(last, "no_final_newline.po");
    EXPECT_EQ(last.lookup(std::string("Horn")), "Syrena");
}

TEST(translation_unquote, QuotedPartsAndEscapes) {
    struct unquote_case {
        char const *line;
        std::string expected;
    };
    // The raw strings hand the backslashes over untouched, so unquote sees \x41 as four characters
    // and turns them into the byte 0x41, an A. The row with a zero byte passes a length of 2,
    // since the expected string would otherwise end at that zero.
    unquote_case const cases[] = {
        {R"(msgid "plain")", "plain"},
        {R"(msgstr "two " "parts")", "two parts"},
        {R"("\x41")", "A"},
        {R"("\x6a\x4A")", "jJ"},
        {R"("a\qb")", "ab"},                      // an unknown escape gives nothing
        {R"("\x4G")", "4G"},                      // "\x" without two hex digits is dropped
        {R"("end\x4")", "end4"},
        {R"("\x")", ""},
        {R"("\"\'\?\\\n\r\t")", "\"'?\\\n\r\t"},
        {"\"\\x00z\"", std::string("\0z", 2)},
        {R"(outside\"inside")", "inside"},        // no escapes outside quotes
        {"\"unterminated", "unterminated"},
        {"\"ends with backslash\\", "ends with backslash"},
        {"\"crlf\"\r", "crlf"},
        {"\"\xb3\xf3" "d\xbc\"", "\xb3\xf3" "d\xbc"}, // 8-bit text passes unchanged
    };
    for (auto const &test : cases) {
        EXPECT_EQ(translation_table::unquote(test.line), test.expected) << test.line;
    }
}

TEST_F(translation_test, InitReportsTheStoredCountOrTheMissingFile) {
    // The language file is opened by a path relative to the working directory, lang/xx.po for the
    // language xx, so the test has to run inside the fixture directory.
    test_support::working_directory here(fixtures);
    global_settings().lang = "two";
    table.init();
    EXPECT_EQ(last_log_line(), "translation: 2 strings loaded");
    EXPECT_STREQ(table.lookup_cstr("Pause", false), "Pauza");

    translation_table missing;
    global_settings().lang = "xx";
    missing.init();
    EXPECT_EQ(last_log_line(), "translation: cannot open lang file: lang/xx.po");
    // A file that cannot be opened leaves the table empty and one line in the log.
    EXPECT_TRUE(missing.entries().empty());
}

TEST_F(translation_test, CachedLookupsFollowTheTextAtTheAddress) {
    load_text(table, "msgid \"Pause\"\nmsgstr \"Pauza\"\n\nmsgid \"Quit\"\nmsgstr \"Koniec\"\n");
    char const *first = table.lookup_cstr("Pause", true);
    EXPECT_STREQ(first, "Pauza");
    // Comparing char pointers with EXPECT_EQ compares addresses: a repeated lookup must return the
    // same pointer, not just equal text.
    EXPECT_EQ(table.lookup_cstr("Pause", true), first);

    char const *untranslated = "Nothing";
    EXPECT_EQ(table.lookup_cstr(untranslated, true), untranslated);

    // A buffer reused for another text must not answer with the earlier text's translation.
    char buffer[16];
    // The address stays the same while the text changes, so a cached answer may be used only after
    // the text itself has been compared.
    std::strcpy(buffer, "Pause");
    EXPECT_STREQ(table.lookup_cstr(buffer, true), "Pauza");
    std::strcpy(buffer, "Quit");
    EXPECT_STREQ(table.lookup_cstr(buffer, true), "Koniec");
    std::strcpy(buffer, "Other");
    EXPECT_EQ(table.lookup_cstr(buffer, true), buffer);

    std::string const own = "Other";
    // A miss returns a reference to the argument, so the caller must keep the key alive as long as
    // it uses the result.
    EXPECT_EQ(&table.lookup(own), &own);

    // a file read after a lookup gives its translation to the next one
    char const *later = "Later";
    // This miss must not be remembered past the next load, or the new translation would never
    // show.
    EXPECT_EQ(table.lookup_cstr(later, true), later);
    load_text(table, "msgid \"Later\"\nmsgstr \"Potem\"\n");
    EXPECT_STREQ(table.lookup_cstr(later, true), "Potem");
}

TEST_F(translation_test, TranslatedFormatIsUsedOnlyWithTheSameConversions) {
    struct format_case {
        char const *original;
        char const *translated;
        bool uses_translation;
    };
    // The caller's arguments are fixed by the original format, so a translation must take the same
    // types in the same order. Otherwise printf-style code would read a wrong or absent argument,
    // as with %s in place of plain text. A doubled percent sign takes no argument and does not
    // count.
    format_case const cases[] = {
        {"speed %d km/h", "predkosc %d km/h", true},
        {"%5.1f%% of %s", "%-5.1f%% z %s", true}, // flags may differ
        {"%s of %d", "%d z %s", false},           // reordered
        {"%s", "%s %s", false},                   // one more argument
        {"%d", "%ld", false},
        {"%d", "%n", false},
        {"%.2f", "%.3f", false},
        {"100%%", "100%% procent", true},
        {"%d cars", "%d wagon%", false},          // a broken conversion
        {"plain", "%s", false},
    };
    std::string po;
    for (auto const &test : cases) {
        po += "msgid \"" + std::string(test.original) + "\"\nmsgstr \"" + test.translated + "\"\n\n";
    }
    load_text(table, po);
    for (auto const &test : cases) {
        char const *result = table.lookup_format(test.original, false);
        EXPECT_STREQ(result, test.uses_translation ? test.translated : test.original) << test.original;
    }
    char const *unknown = "no translation %s";
    // Without a translation the original pointer itself comes back.
    EXPECT_EQ(table.lookup_format(unknown), unknown);
}

TEST_F(translation_test, BuiltInLabelsGoThroughTheDictionary) {
    // Only three of the built-in English labels get a translation here, so the others must come
    // through in English.
    load_text(table, "msgid \"master controller\"\nmsgstr \"nastawnik\"\n\n"
                     "msgid \"faux\"\nmsgstr \"brak\"\n\nmsgid \"unknown\"\nmsgstr \"nieznane\"\n");
    EXPECT_EQ(table.cab_control_label("mainctrl:"), "nastawnik");
    EXPECT_EQ(table.cab_control_label("jointctrl:"), "nastawnik");
    EXPECT_EQ(table.cab_control_label("universal9:"), "interactive part");
    EXPECT_EQ(table.cab_control_label("speedbutton0:"), "cruise control (speed)");
    EXPECT_EQ(table.cab_control_label("radiochannelnext_sw:"), "radio channel");
    EXPECT_EQ(table.cab_control_label(""), "");
    // The colon is part of the control's name; without it nothing matches and the label is empty.
    EXPECT_EQ(table.cab_control_label("mainctrl"), "");
    EXPECT_EQ(table.cab_control_label("universal10:"), "");

    EXPECT_EQ(table.coupling_name(0), "brak");
    EXPECT_EQ(table.coupling_name(1024), "power 3x400V");
    // The value 3 is no entry of its own, so it gets the translated text for unknown.
    EXPECT_EQ(table.coupling_name(3), "nieznane"); // combinations are not split
    EXPECT_EQ(table.coupling_name(-1), "nieznane");
}

} // namespace
