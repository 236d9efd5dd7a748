// Names and texts written as scenery words: bare when they read back as the same single word, else quoted.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// The word as the tokenizer must see it to read it back unchanged: the text itself when it reads
// back as exactly this one word (case kept), otherwise in double quotes with '\' and '"' escaped.
std::string scenery_word(std::string_view text);
// The text in double quotes with '\' and '"' escaped, whatever it holds.
std::string quoted_word(std::string_view text);
void write_word(std::ostream &stream, std::string_view text);
// For a field whose reader lower-cases bare words: as write_word, but a text with a capital letter
// is quoted too, since only a quoted word keeps its case.
void write_case_kept_word(std::ostream &stream, std::string_view text);

// An empty text is written as the word `""` (quoted, since a bare `""` reads as no word at all and
// would shift every later field); reading turns that word back into the empty text.
void write_text_word(std::ostream &stream, std::string_view text);
std::string text_from_word(std::string word);
