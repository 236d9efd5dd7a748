// Memory stream buffers for encoding frames and decoding received bodies.
#include "network/byte_streams.h"

#include <algorithm>
#include <cstring>

namespace network {

std::vector<char> output_buffer::take() {
    data_.resize(size_);
    auto out = std::move(data_);
    data_.clear();
    clear();
    return out;
}

std::streamsize output_buffer::xsputn(char const *text, std::streamsize count) {
    auto const length = static_cast<std::size_t>(count);
    auto const end = position_ + length;
    if (end > data_.size()) {
        data_.resize(std::max(end, data_.size() * 2));
    }
    std::memcpy(data_.data() + position_, text, length);
    position_ = end;
    size_ = std::max(size_, end);
    return count;
}

output_buffer::int_type output_buffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    auto const c = traits_type::to_char_type(character);
    xsputn(&c, 1);
    return character;
}

output_buffer::pos_type output_buffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode which) {
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        base = static_cast<off_type>(position_);
    } else if (direction == std::ios_base::end) {
        base = static_cast<off_type>(size_);
    }
    return seekpos(pos_type(base + offset), which);
}

output_buffer::pos_type output_buffer::seekpos(pos_type position, std::ios_base::openmode which) {
    auto const target = static_cast<off_type>(position);
    if ((which & std::ios_base::out) == 0 || target < 0 || static_cast<std::size_t>(target) > size_) {
        return pos_type(off_type(-1));
    }
    position_ = static_cast<std::size_t>(target);
    return position;
}

void span_buffer::reset(std::span<char const> bytes) {
    // the get area only reads; the const cast is the streambuf interface's
    auto *begin = const_cast<char *>(bytes.data());
    setg(begin, begin, begin + bytes.size());
}

span_buffer::pos_type span_buffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                           std::ios_base::openmode which) {
    off_type base = gptr() - eback();
    if (direction == std::ios_base::beg) {
        base = 0;
    } else if (direction == std::ios_base::end) {
        base = egptr() - eback();
    }
    return seekpos(pos_type(base + offset), which);
}

span_buffer::pos_type span_buffer::seekpos(pos_type position, std::ios_base::openmode which) {
    auto const target = static_cast<off_type>(position);
    if ((which & std::ios_base::in) == 0 || target < 0 || target > egptr() - eback()) {
        return pos_type(off_type(-1));
    }
    setg(eback(), eback() + target, egptr());
    return position;
}

} // namespace network
