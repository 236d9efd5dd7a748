// The tokenizer's inlined fast path: the common short token, read in one vector step (the end of parser.h).
#pragma once

#include <bit>
#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parser_scan {

// Delimiter sets are a few characters long: a plain loop beats the library calls. Four bytes a step,
// each compared only after the ones before it matched: a shorter text differs at its own terminator,
// so no byte past it is read.
[[gnu::always_inline]] inline bool same_text(std::string const &text, char const *other) {
    auto const *own = text.c_str();
    auto const end = text.size() + 1; // with the terminator
    std::size_t i = 0;
    for (; i + 4 <= end; i += 4) {
        if (own[i] != other[i] || own[i + 1] != other[i + 1] || own[i + 2] != other[i + 2] ||
            own[i + 3] != other[i + 3]) {
            return false;
        }
    }
    for (; i < end; ++i) {
        if (own[i] != other[i]) {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
[[gnu::always_inline]] inline __m128i lowered(__m128i bytes) {
    auto const offset = _mm_sub_epi8(bytes, _mm_set1_epi8('A'));
    auto const letter = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(25)), offset);
    return _mm_add_epi8(bytes, _mm_and_si128(letter, _mm_set1_epi8('a' - 'A')));
}
#endif

} // namespace parser_scan

// The common token: it starts at the next byte, is shorter than 16 bytes and ends at a delimiter.
// Its bytes (lowered as asked) go to `out` and its length is answered; nothing is consumed yet. 0 for
// everything else: a token that is read the general way, or one that may start a directive.
[[gnu::always_inline]] inline std::size_t cParser::scan_plain_token(char *out, bool to_lower,
                                                                    char const *delimiters) const {
#if defined(__SSE2__)
    if (!plain_scan_ready || include_child || input_end - input_next < 16 || delimiters == nullptr ||
        !parser_scan::same_text(classified_delimiters, delimiters)) {
        return 0;
    }
    auto const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const *>(input_next));
    auto const blank = _mm_set1_epi8(' ');
    auto const *lanes = reinterpret_cast<__m128i const *>(stop_lanes[0].data());
    auto const hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, blank), bytes),
                                                _mm_cmpeq_epi8(bytes, _mm_load_si128(lanes))),
                                   _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_load_si128(lanes + 1)),
                                                             _mm_cmpeq_epi8(bytes, _mm_load_si128(lanes + 2))),
                                                _mm_cmpeq_epi8(bytes, _mm_load_si128(lanes + 3))));
    auto const mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask == 0 || (mask & 1u) != 0 || *input_next == 'i' || *input_next == 'I') {
        return 0; // no stop byte or one at the start
    }
    auto const count = static_cast<std::size_t>(std::countr_zero(mask));
    auto const stop = static_cast<unsigned char>(input_next[count]);
    if (character_classes[stop] != delimiter) {
        return 0;
    }
    _mm_store_si128(reinterpret_cast<__m128i *>(out), to_lower ? parser_scan::lowered(bytes) : bytes);
    return count;
#else
    return 0;
#endif
}

// Takes the token scan_plain_token found, with its delimiter.
[[gnu::always_inline]] inline void cParser::take_plain_token(std::string &token, char const *out, std::size_t length) {
    // a fixed length is copied without a library call; the surplus is cut again
    token.append(out, 15);
    token.resize(length);
    line += input_next[length] == '\n' ? 1 : 0;
    input_next += length + 1;
}

// Most calls ask for one token, and most tokens are plain: that case is decided here, before the
// general reader's state is touched, with every step of it inlined.
inline bool cParser::fetch_tokens(std::size_t count, bool to_lower, char const *delimiters) {
    if (count == 1 && auto_clear) {
        tokens.clear();
        auto &token = tokens.emplace_back();
        alignas(16) char out[16];
        if (auto const length = scan_plain_token(out, to_lower, delimiters); length != 0) {
            take_plain_token(token, out, length);
            return true;
        }
    }
    return fetch_any_tokens(count, to_lower, delimiters);
}
