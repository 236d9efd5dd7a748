// Word reading shared by the value event readers: the current-token protocol and their log lines.
#pragma once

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

// A value with two decimals, as the value events log them.
std::string two_decimals(double value);
// One line of the program log.
void log_line(std::string const &line);

} // namespace value_event_words
