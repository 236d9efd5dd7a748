// Small fixtures shared by the core tests: a scratch directory and a working-directory switch.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/file_resolver.h"

namespace test_support {

// A fresh directory under the system's temporary directory, removed with the object.
class scratch_directory {
public:
    scratch_directory() {
        auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            path_ = base / ("zq41-test-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
            if (std::filesystem::create_directory(path_)) {
                break;
            }
        }
    }
    ~scratch_directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_directory(scratch_directory const &) = delete;
    scratch_directory &operator=(scratch_directory const &) = delete;

    std::filesystem::path const &path() const { return path_; }

    // Writes a file (creating its directories) below the scratch directory; bytes unchanged.
    std::filesystem::path write(std::string const &relative, std::string_view bytes) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream output(file, std::ios::binary | std::ios::trunc);
        output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

// Makes a directory the working directory for the object's lifetime.
class working_directory {
public:
    explicit working_directory(std::filesystem::path const &path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
        clear_file_resolver_cache();
    }
    ~working_directory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        clear_file_resolver_cache();
    }
    working_directory(working_directory const &) = delete;
    working_directory &operator=(working_directory const &) = delete;

private:
    std::filesystem::path previous_;
};

// Reads a whole file as bytes; empty when it cannot be opened.
inline std::string read_file(std::filesystem::path const &file) {
    std::ifstream input(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

} // namespace test_support
