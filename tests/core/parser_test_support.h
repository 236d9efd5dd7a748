// Shared set-up of the tokenizer tests: fresh settings, no log files, and the log lines of one test.
#pragma once

#include <string>
#include <vector>

#include "core/parser.h"
#include "tests/support/logged_test.h"

namespace parser_testing {

using test_support::logged_test;

// Every token to the end of the input, one fetch each.
inline std::vector<std::string> read_all(cParser &parser, bool to_lower = true, char const *delimiters = "\n\r\t ;") {
    std::vector<std::string> result;
    while (parser.fetch_tokens(1, to_lower, delimiters)) {
        std::string token;
        parser.pop_string(token);
        result.push_back(token);
    }
    return result;
}

} // namespace parser_testing
