// A serial port double that serves a fixed byte stream in chunks and swallows what is written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/serial_port.h"

namespace test_support {

// The stream is split by two marks that keep position_ <= visible_ <= stream_.size(): bytes below
// position_ were read, those up to visible_ can be read, and the rest has not arrived. Nothing can
// be read before the first arrive().
class memory_desk : public serial_port_provider {
public:
    explicit memory_desk(std::vector<std::uint8_t> stream) : stream_(std::move(stream)) {}

    std::optional<std::vector<std::string>> list() override { return std::vector<std::string>{"memdesk"}; }
    // The name and the number are ignored and opening succeeds. Ports share the desk's read
    // position, so a reopened port goes on where the last one stopped.
    std::unique_ptr<serial_port> open(std::string const &, unsigned, serial_open_failure &failure) override
    {
        failure = serial_open_failure::none;
        return std::make_unique<port>(*this);
    }
    // Measured against the whole stream, so bytes that have not arrived yet count as left.
    bool drained() const { return position_ >= stream_.size(); }
    // Lets the next chunk of the stream arrive.
    void arrive(std::size_t count) { visible_ = std::min(stream_.size(), visible_ + count); }

private:
    class port : public serial_port {
    public:
        explicit port(memory_desk &desk) : desk_(desk) {}
        int input_waiting() override { return static_cast<int>(desk_.visible_ - desk_.position_); }
        int output_waiting() override { return 0; }
        // Copies what has arrived, up to count, and returns 0 at once when nothing waits; the last
        // argument has no effect.
        int read(std::uint8_t *data, std::size_t count, unsigned) override
        {
            auto const n = std::min(count, desk_.visible_ - desk_.position_);
            std::copy_n(desk_.stream_.begin() + static_cast<std::ptrdiff_t>(desk_.position_), n, data);
            desk_.position_ += n;
            return static_cast<int>(n);
        }
        int write(std::uint8_t const *, std::size_t count) override { return static_cast<int>(count); }
        void drain() override {}

    private:
        // The port refers to the desk, which must outlive it.
        memory_desk &desk_;
    };

    std::vector<std::uint8_t> stream_;
    std::size_t position_ = 0;
    std::size_t visible_ = 0;
};

} // namespace test_support
