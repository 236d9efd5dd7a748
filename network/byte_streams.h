// Stream buffers over memory: a growable output buffer that can be reused, and a reader over a byte span.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>
#include <vector>

namespace network {

// Keeps its storage across clear(), so encoding into it allocates only while it grows; writes go
// straight into the put area.
class output_buffer : public std::streambuf {
public:
    output_buffer() = default;
    void clear() { setp(data_.data(), data_.data() + data_.size()); }
    std::span<char const> bytes() const { return {pbase(), static_cast<std::size_t>(pptr() - pbase())}; }
    std::vector<char> take();

protected:
    std::streamsize xsputn(char const *text, std::streamsize count) override;
    int_type overflow(int_type character) override;

private:
    void grow(std::size_t at_least);

    std::vector<char> data_;
};

// An output stream on its own reusable buffer.
class output_bytes : public std::ostream {
public:
    output_bytes() : std::ostream(&buffer_) {}
    void clear_bytes() { buffer_.clear(); std::ostream::clear(); }
    std::span<char const> bytes() const { return buffer_.bytes(); }
    std::vector<char> take() { return buffer_.take(); }

private:
    output_buffer buffer_;
};

// Reads a span it does not own; reset() points it at the next one without a new stream.
class span_buffer : public std::streambuf {
public:
    void reset(std::span<char const> bytes);

protected:
    std::streamsize xsgetn(char *out, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

class input_bytes : public std::istream {
public:
    input_bytes() : std::istream(&buffer_) {}
    void reset(std::span<char const> bytes) {
        buffer_.reset(bytes);
        std::istream::clear();
    }

private:
    span_buffer buffer_;
};

} // namespace network
