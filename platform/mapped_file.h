// A whole file in memory, read-only: a large file is mapped (the bytes are the page cache's own, with no
// copy), a small one is read into a buffer, which costs less than making and removing a mapping.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace platform {

class mapped_file {
public:
    mapped_file() = default;
    mapped_file(mapped_file const &) = delete;
    mapped_file &operator=(mapped_file const &) = delete;
    ~mapped_file();

    // Maps the file; false when it cannot be opened or mapped (the object is then empty).
    // An empty file opens with no bytes.
    bool open(std::string const &path);
    std::span<std::byte const> bytes() const { return {data_, size_}; }

private:
    void close();
    bool read_whole(int descriptor, std::size_t size);
    bool map_whole(int descriptor, std::size_t size);

    std::unique_ptr<std::byte[]> buffer_;
    std::byte const *data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

} // namespace platform
