// Memory stream buffers for encoding frames and decoding received bodies.
#include "network/byte_streams.h"

#include <algorithm>
#include <cstring>

namespace network {

namespace {
// Most fields are two to eight bytes: fixed-size copies become single moves, where a call to
// memcpy would cost more than the copy.
void copy_small(char *to, char const *from, std::size_t length) {
    switch (length) {
    case 8:
        std::memcpy(to, from, 8);
        return;
    case 4:
        std::memcpy(to, from, 4);
        return;
    case 2:
        std::memcpy(to, from, 2);
        return;
    case 1:
        *to = *from;
        return;
    default:
        std::memcpy(to, from, length);
    }
}
} // namespace

std::vector<char> output_buffer::take() {
    // Trimmed to the written part first: 40 bytes written into 256 leave as a vector of 40.
    data_.resize(bytes().size());
    auto out = std::move(data_);
    // The storage has left with the result, so the put area is set to empty and the next write
    // allocates again.
    data_.clear();
    clear();
    return out;
}

void output_buffer::grow(std::size_t at_least) {
    // The count must be taken before the resize, which may move the storage and leave the old put
    // pointers dangling.
    auto const used = bytes().size();
    // At least doubling keeps reallocations rare: with 250 of 256 bytes used, a write of 8 asks
    // for 258 and gets 512.
    data_.resize(std::max({at_least, data_.size() * 2, std::size_t{256}}));
    setp(data_.data(), data_.data() + data_.size());
    // setp() puts the write position back at the start; this moves it behind the bytes already
    // written.
    pbump(static_cast<int>(used));
}

std::streamsize output_buffer::xsputn(char const *text, std::streamsize count) {
    auto const length = static_cast<std::size_t>(count);
    if (static_cast<std::size_t>(epptr() - pptr()) < length) {
        grow(bytes().size() + length);
    }
    copy_small(pptr(), text, length);
    pbump(static_cast<int>(length));
    return count;
}

output_buffer::int_type output_buffer::overflow(int_type character) {
    // An eof argument carries no character to store; not_eof() reports success, since returning
    // eof would mean failure.
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    grow(bytes().size() + 1);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

void span_buffer::reset(std::span<char const> bytes) {
    // the get area only reads; the const cast is the streambuf interface's
    auto *begin = const_cast<char *>(bytes.data());
    setg(begin, begin, begin + bytes.size());
}

std::streamsize span_buffer::xsgetn(char *out, std::streamsize count) {
    // Near the end fewer bytes are copied than asked for, and the short count is how the istream
    // learns that the span ran out.
    auto const length = std::min<std::streamsize>(count, egptr() - gptr());
    copy_small(out, gptr(), static_cast<std::size_t>(length));
    gbump(static_cast<int>(length));
    return length;
}

span_buffer::pos_type span_buffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                           std::ios_base::openmode which) {
    // Starts from the current position, so a zero offset reports where the reader is, which is
    // what tellg() needs.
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
    // A target equal to the size is valid and means the end; anything beyond it, or a seek not
    // meant for reading, fails without moving.
    if ((which & std::ios_base::in) == 0 || target < 0 || target > egptr() - eback()) {
        return pos_type(off_type(-1));
    }
    setg(eback(), eback() + target, egptr());
    return position;
}

} // namespace network
