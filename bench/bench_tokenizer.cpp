// Tokenizer throughput against a bare byte-classifying loop over the same bytes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/parser.h"
#include "core/settings.h"

namespace {

// Measures the parser's byte rate on two generated texts, each beside a loop that merely
// classifies bytes and counts token starts. The realistic text is read from files with includes,
// while its baseline scans a string in memory that holds the expanded bytes; the plain text is
// parsed straight from memory. The input is built once, on first use, and shared by the rows, and
// the temporary files last until exit.
constexpr char delimiters[] = "\n\r\t ;";
constexpr std::size_t realistic_bytes = 32u << 20;
constexpr std::size_t plain_bytes = 8u << 20;
constexpr int include_files = 16;

// One small include file: track nodes named after its two parameters.
std::string part_text(int index) {
    std::string text = "// generated part " + std::to_string(index) + "\n";
    for (int i = 0; i < 8; ++i) {
        // Part 4, node 3 gets the number 43.125. With the parameters RAIL_4 and 4, its (p1)_3
        // stands for RAIL_4_3 and its (p2).5 for 4.5.
        text += "node -1 0 (p1)_" + std::to_string(i) + " track switch 2.5 1.435 0.2 " + std::to_string(index * 10 + i) +
                ".125 0.0 (p2).5 Rail_Screw_Used1 TpD1 endtrack\n";
    }
    return text;
}

// Scenery-like text: mixed case, numbers, both comment kinds, quoted names and includes.
// `expanded` receives the same bytes with every include's file in its place: what the tokenizer reads.
std::string scenery_text(std::size_t bytes, std::string &expanded) {
    // The fixed seed makes every run generate the same text, so results can be compared between
    // runs.
    std::mt19937 engine(1);
    std::string text;
    text.reserve(bytes + 256);
    expanded.reserve(bytes + bytes / 4);
    char line[256];
    for (int n = 0; text.size() < bytes; ++n) {
        std::string included;
        auto const x = static_cast<double>(engine() % 100000) / 7.0;
        // Of every 32 entries two are comments, two are models, one is an include and the other 27
        // are plain tracks.
        switch (n % 32) {
        case 0:
            std::snprintf(line, sizeof line, "// section %d of the generated scenery\n", n);
            break;
        case 1:
            std::snprintf(line, sizeof line, "/* block comment %d\n   over two lines */\n", n);
            break;
        case 2:
        case 3:
            std::snprintf(line, sizeof line, "model \"Quoted Name %d\" %.3f 1.5 %.3f Tree_%d.T3D none endmodel\n",
                          n, x, -x, n % 13);
            break;
        case 4:
            std::snprintf(line, sizeof line, "include parts/p%d.inc RAIL_%d %d end\n", n % include_files, n % 5, n);
            included = part_text(n % include_files);
            break;
        default:
            std::snprintf(line, sizeof line,
                          "node -1 0 Track_%d track normal 100.0 1.435 0.25 %.4f %.4f 0.0 %.4f %.4f 0.0 1 "
                          "Rail_Screw_Used1 4 0.2 0.5 1.1 TpD1 endtrack\n",
                          n, x, x + 1, x + 2, x + 3);
            break;
        }
        text += line;
        // The include line itself stays in front of the file's text, because the tokenizer reads
        // those bytes too. The parameters in that text are left unreplaced.
        expanded += line;
        expanded += included;
    }
    return text;
}

// Whitespace-separated words only: no comments, quotes or includes.
std::string plain_text(std::size_t bytes) {
    std::mt19937 engine(2);
    std::string text;
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        // Exactly one space or line break ends each word, so the number of tokens equals the
        // number of words.
        text += "word" + std::to_string(engine() % 1000) + (engine() % 8 == 0 ? "\n" : " ");
    }
    return text;
}

std::array<bool, 256> delimiter_table() {
    std::array<bool, 256> table{};
    table[0] = true;
    for (char const *c = delimiters; *c != '\0'; ++c) {
        table[static_cast<unsigned char>(*c)] = true;
    }
    return table;
}

// The plain work: classify every byte and count token starts.
std::int64_t count_token_starts(std::string const &bytes) {
    static auto const table = delimiter_table();
    std::int64_t starts = 0;
    bool inside = false;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte above 127 would otherwise index before the
        // table.
        bool const delimiter = table[static_cast<unsigned char>(c)];
        // Adds one only on the step from a delimiter into a token, so "ab  c" gives 2.
        starts += !delimiter && !inside;
        inside = !delimiter;
    }
    return starts;
}

std::int64_t count_parser_tokens(cParser &parser) {
    std::int64_t tokens = 0;
    std::string token;
    while (parser.fetch_tokens(1, true, delimiters)) {
        parser.pop_string(token);
        benchmark::DoNotOptimize(token.data());
        ++tokens;
    }
    return tokens;
}

// The generated tree in a temporary directory, removed at exit.
struct generated_scenery {
    std::filesystem::path directory;
    std::string main_text;
    std::string expanded_text;
    std::string plain;

    generated_scenery() {
        global_settings().debuglog = 0;
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-XXXXXX").string();
        // mkdtemp writes the unique suffix into the pattern itself, so the string has to be
        // modifiable; afterwards it holds the directory's path.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        directory = pattern;
        std::filesystem::create_directories(directory / "parts");
        for (int i = 0; i < include_files; ++i) {
            char file_name[32];
            std::snprintf(file_name, sizeof file_name, "p%d.inc", i);
            std::ofstream part(directory / "parts" / file_name, std::ios::binary);
            part << part_text(i);
        }
        main_text = scenery_text(realistic_bytes, expanded_text);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a parser opens it.
        std::ofstream(directory / "main.scn", std::ios::binary) << main_text;
        plain = plain_text(plain_bytes);
    }
    ~generated_scenery() {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    std::string prefix() const { return directory.string() + "/"; }
};

// The first row to ask builds the tree before its timed loop starts; later rows reuse it.
generated_scenery const &scenery() {
    static generated_scenery const instance;
    return instance;
}

void BM_realistic_baseline(benchmark::State &state) {
    auto const &bytes = scenery().expanded_text;
    std::int64_t starts = 0;
    for (auto _ : state) {
        starts = count_token_starts(bytes);
        benchmark::DoNotOptimize(starts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    // The count of a single pass. Words in comments count here and a quoted name of three words
    // makes three starts, so this need not match the tokenizer row's figure.
    state.counters["tokens"] = static_cast<double>(starts);
}

void BM_realistic_tokenizer(benchmark::State &state) {
    auto const &generated = scenery();
    std::int64_t tokens = 0;
    for (auto _ : state) {
        // Each iteration needs a fresh parser, since counting reads it to the end; constructing it
        // is part of the measured time.
        cParser parser("main.scn", cParser::source_kind::file, generated.prefix());
        tokens = count_parser_tokens(parser);
    }
    // Scaled by the expanded size and not that of main.scn, so both realistic rows rate the same
    // number of bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * generated.expanded_text.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}

void BM_plain_baseline(benchmark::State &state) {
    auto const &bytes = scenery().plain;
    std::int64_t starts = 0;
    for (auto _ : state) {
        starts = count_token_starts(bytes);
        benchmark::DoNotOptimize(starts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["tokens"] = static_cast<double>(starts);
}

void BM_plain_tokenizer(benchmark::State &state) {
    auto const &bytes = scenery().plain;
    std::int64_t tokens = 0;
    for (auto _ : state) {
        cParser parser(bytes, cParser::source_kind::text);
        tokens = count_parser_tokens(parser);
    }
    // Checked once, outside the timed loop: without comments or quotes, every word must be one
    // token for both counters. A mismatch marks the row as failed, because the two speeds would
    // not describe the same work.
    if (tokens != count_token_starts(bytes)) {
        state.SkipWithError("the tokenizer and the baseline count different tokens");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}

BENCHMARK(BM_realistic_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_realistic_tokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_tokenizer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
