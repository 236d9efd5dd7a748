// Token-to-number conversions with exactly the results of classic-locale stream extraction.
#pragma once

#include <string>

// The longest leading number counts ("12.5" as an int is 12); a token that does not begin
// with a number gives 0; out-of-range values saturate as stream extraction does.
int token_to_int(std::string const &token);
unsigned int token_to_uint(std::string const &token);
float token_to_float(std::string const &token);
double token_to_double(std::string const &token);
