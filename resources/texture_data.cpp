// Memory and file byte sources for the texture readers.
#include "resources/texture_data.h"

#include <algorithm>
#include <cstring>

#include "core/file_resolver.h"

// Gives the texture readers one seekable view of bytes, from a borrowed buffer or an open file.
// Both sources keep position_ at or below size_, so size_ - position_ cannot wrap and reads stop
// at the end. A null buffer or a file that did not open acts as an empty source.
memory_byte_source::memory_byte_source(void const *bytes, std::size_t size)
    : bytes_(static_cast<std::uint8_t const *>(bytes)), size_(bytes == nullptr ? 0 : size) {}

// An offset equal to the size is allowed; the next read then copies 0 bytes.
bool memory_byte_source::seek(std::size_t offset) {
    if (offset > size_) {
        return false;
    }
    position_ = offset;
    return true;
}

std::size_t memory_byte_source::read(void *destination, std::size_t count) {
    auto const copied = std::min(count, size_ - position_);
    if (copied > 0) {
        std::memcpy(destination, bytes_ + position_, copied);
    }
    position_ += copied;
    return copied;
}

file_byte_source::file_byte_source(std::string const &path) {
    auto const resolved = resolve_file_path(path, path_origin::content);
    if (resolved.empty()) {
        return;
    }
    file_ = std::fopen(resolved.c_str(), "rb");
    if (file_ == nullptr) {
        return;
    }
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        auto const end = std::ftell(file_);
        size_ = end > 0 ? static_cast<std::size_t>(end) : 0;
    }
    // Measuring the size left the file at its end, so it is rewound to match position_ 0.
    std::fseek(file_, 0, SEEK_SET);
}

file_byte_source::~file_byte_source() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool file_byte_source::seek(std::size_t offset) {
    if (file_ == nullptr || offset > size_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    position_ = offset;
    return true;
}

std::size_t file_byte_source::read(void *destination, std::size_t count) {
    if (file_ == nullptr) {
        return 0;
    }
    // position_ advances by what fread delivered, which can be less than asked for.
    auto const copied = std::fread(destination, 1, std::min(count, size_ - position_), file_);
    position_ += copied;
    return copied;
}
