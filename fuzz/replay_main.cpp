// Replays every file of a corpus directory through a fuzz target, for builds without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Feeds the regular files of the given directories to the linked fuzz target, one call per file.
// Each directory is listed in full before its first input runs, and a crash in the target ends the
// whole replay.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-directory...\n", argv[0]);
        return 2;
    }
    // Targets may change the working directory, so every corpus is made absolute first.
    std::vector<std::filesystem::path> corpora;
    for (int i = 1; i < argc; ++i) {
        corpora.push_back(std::filesystem::absolute(argv[i]));
    }
    std::size_t count = 0;
    for (auto const &corpus : corpora) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (auto const &entry : std::filesystem::directory_iterator(corpus, error)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        if (error) {
            std::fprintf(stderr, "cannot read corpus %s: %s\n", corpus.c_str(), error.message().c_str());
            return 2;
        }
        // Directory order is unspecified, so sorting makes runs repeat in the same order.
        std::sort(files.begin(), files.end());
        for (auto const &file : files) {
            std::ifstream input(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    // A replay without inputs fails with 1, so an empty corpus does not pass for a good run; 2
    // stands for wrong usage or an unreadable directory.
    return count > 0 ? 0 : 1;
}
