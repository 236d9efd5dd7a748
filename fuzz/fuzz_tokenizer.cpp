// Fuzz target of cParser: the first byte picks the delimiter set and lower-casing, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "tests/core/number_reference.h"

namespace {

// The 16 entries match the % 16 that picks one, so a change in their number has to be made in both
// places.
char const *const delimiter_sets[16] = {
    "\n\r\t ;", "\n\r\t  ,;[]", "\n\r\t ,;", "\n\r\t ,;[]", "\n\r\t  ,;", "\n\r\t  ;[]", "\n\r\t ", "\n\r\t;",
    "\n\r\t ;,{}", "\n\r", "\n", "[]\n", "|", "|,", "{}", ":"};

// Plain == would not do here: it calls two NaNs different and treats 0.0 and -0.0 as equal.
template <typename T>
void check_same(T fast, T reference) {
    if (!test_support::same_bits(fast, reference)) {
        std::abort();
    }
}

// The fast conversions must give what stream extraction gives.
void check_conversions(std::string const &token) {
    check_same(token_to_int(token), test_support::extracted<int>(token));
    check_same(token_to_uint(token), test_support::extracted<unsigned int>(token));
    check_same(token_to_float(token), test_support::extracted<float>(token));
    check_same(token_to_double(token), test_support::extracted<double>(token));
}

// Fetches a token, checks it, then consumes it in one of seven ways chosen by the step number, so
// that the different readers are mixed within one text. The only normal way out is fetch_tokens
// finding nothing more.
void read_to_the_end(cParser &parser, bool to_lower, char const *delimiters) {
    bool pushed = false;
    for (unsigned step = 0;; ++step) {
        if (!parser.fetch_tokens(1, to_lower, delimiters)) {
            break;
        }
        // This is a copy, so it can still be pushed back below after the parser has consumed its
        // own token.
        auto const token = parser.peek();
        if (token.empty()) {
            std::abort(); // a waiting token is never empty
        }
        check_conversions(token);
        int whole = 0;
        double real = 0;
        std::string text;
        switch (step % 7) {
        case 0: parser.pop_int(whole); break;
        case 1: parser.pop_double(real); break;
        case 2: text = read_random_choice(parser, delimiters); break;
        case 3: parser.take_vec3(); break;
        case 4: read_dvec3(parser); break;
        case 5: parser.take_int(to_lower, delimiters); break;
        default: parser.pop_string(text); break;
        }
        // Happens once, after the fourth fetched token has been consumed. Pushing text on every
        // round would keep feeding the loop, which might then never end.
        if (!pushed && step == 3) {
            pushed = true;
            parser.push_text(token);
        }
        parser.line_number();
        parser.own_line_number();
        parser.total_progress_percent();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;
    if (size == 0) {
        return 0;
    }
    // Seeded anew for each input, so random draws do not depend on the inputs that ran before.
    global_settings().simulation_random_engine.seed(5489u);
    auto const *delimiters = delimiter_sets[data[0] % 16];
    // Bit 4 lies outside the four bits that pick the delimiters, so the two choices are
    // independent: 0x1B selects entry 11, "[]\n", with lower-casing on.
    bool const to_lower = (data[0] & 0x10) != 0;
    cParser parser(std::string(reinterpret_cast<char const *>(data) + 1, size - 1), cParser::source_kind::text);
    read_to_the_end(parser, to_lower, delimiters);
    return 0;
}
