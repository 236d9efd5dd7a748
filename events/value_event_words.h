// Word reading and writing shared by the value event readers: the current-token protocol and the empty-text word.
#pragma once

#include <iosfwd>
#include <string>

class cParser;

namespace value_event_words {

// Fetches the next token, lower-cased, and leaves it current; empty at the end of input.
std::string next_word(cParser &input);
// The same with the case kept. A tail keyword in any case is left current lower-cased, so that
// the common reader still finds "endevent" there.
std::string next_text(cParser &input);
// The end of input or a tail keyword: the kind's own words stop here.
bool ends_reading(std::string const &token);
// Pops the current token as a number into the value.
void pop_number(cParser &input, double &value);

// An empty text is written as the word `""` (quoted), because a bare `""` reads as nothing and
// would shift every later field; reading turns that word back into the empty text.
std::string text_from_word(std::string const &word);
void write_text(std::ostream &stream, std::string const &text);

} // namespace value_event_words
