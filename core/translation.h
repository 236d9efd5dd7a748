// The translation dictionary read from "lang/" + language + ".po", and the built-in labels it translates.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>

// English texts are the keys; a text without a translation is shown unchanged.
// Main thread only.
class translation_table {
public:
    using dictionary = std::unordered_map<std::string, std::string>;

    // Byte between a non-empty msgctxt and the msgid in a key.
    static constexpr char context_separator = '\x1D';

    // Reads "lang/" + the "lang" setting + ".po"; a missing file leaves the dictionary empty.
    void init();
    // Reads one entry; false at the end of the input. The first entry under a key stays.
    bool parse_po(std::istream &input);
    // The text of a line's quoted parts with its escapes resolved.
    static std::string unquote(std::string_view line);

    // The translation, or text itself when there is none. The cache is keyed by the text's
    // address; a hit is used only while that address still holds the text it was made for.
    char const *lookup_cstr(char const *text, bool use_cache = true);
    // The stored translation, or text itself. The result never depends on the cache, so
    // this form always looks up afresh.
    std::string const &lookup(std::string const &text, bool use_cache = false);
    // For a printf format: the translation only when its conversions (flags aside) are those
    // of the original, otherwise the original. Data texts are never used as formats.
    char const *lookup_format(char const *format, bool use_cache = true);

    // The translated label of a cab control ("mainctrl:" ...); empty when it has none.
    std::string cab_control_label(std::string const &control_name);
    // The translated name of one coupling flag value; "unknown" for a value with no name.
    std::string const &coupling_name(int flag);

    dictionary const &entries() const { return entries_; }

private:
    struct cached_lookup {
        std::string text; // what the address held when the entry was made
        char const *result;
    };

    dictionary entries_;
    std::unordered_map<char const *, cached_lookup> lookup_cache_;
};

translation_table &global_translation_table();
