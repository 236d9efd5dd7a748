// A serial port double over a pseudo-terminal pair: the link gets the slave side, the test plays the desk on the master.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "input/serial_port.h"

namespace test_support {

// Reads and writes one end of the pair.
class fd_serial_port : public serial_port {
public:
    explicit fd_serial_port(int descriptor) : descriptor_(descriptor) {}
    int input_waiting() override
    {
        int count = 0;
        return ::ioctl(descriptor_, FIONREAD, &count) == 0 ? count : -1;
    }
    int output_waiting() override { return 0; }
    int read(std::uint8_t *data, std::size_t count, unsigned timeout_ms) override
    {
        std::size_t got = 0;
        while (got < count) {
            pollfd waiting{descriptor_, POLLIN, 0};
            int const ready = ::poll(&waiting, 1, timeout_ms == 0 ? -1 : static_cast<int>(timeout_ms));
            if (ready < 0) {
                return -1;
            }
            if (ready == 0) {
                break;
            }
            auto const n = ::read(descriptor_, data + got, count - got);
            if (n <= 0) {
                return -1;
            }
            got += static_cast<std::size_t>(n);
        }
        return static_cast<int>(got);
    }
    int write(std::uint8_t const *data, std::size_t count) override
    {
        std::size_t put = 0;
        while (put < count) {
            auto const n = ::write(descriptor_, data + put, count - put);
            if (n <= 0) {
                return -1;
            }
            put += static_cast<std::size_t>(n);
        }
        return static_cast<int>(put);
    }
    void drain() override {}

private:
    int descriptor_;
};

// One pty pair in raw mode; the port named "ptydesk" opens its slave side.
class pty_desk : public serial_port_provider {
public:
    pty_desk()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        for (int descriptor : {master_, slave_}) {
            termios raw{};
            ::tcgetattr(descriptor, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(descriptor, TCSANOW, &raw);
        }
    }
    ~pty_desk() override
    {
        ::close(slave_);
        ::close(master_);
    }
    pty_desk(pty_desk const &) = delete;
    pty_desk &operator=(pty_desk const &) = delete;

    std::optional<std::vector<std::string>> list() override { return names; }
    std::unique_ptr<serial_port> open(std::string const &name, unsigned baud, serial_open_failure &failure) override
    {
        ++opens;
        opened_baud = baud;
        if (name != "ptydesk" || refuse) {
            failure = serial_open_failure::not_found;
            return nullptr;
        }
        failure = serial_open_failure::none;
        return std::make_unique<fd_serial_port>(slave_);
    }

    // The desk's side. The pair hands bytes over asynchronously: each side waits until the other
    // can see them, so a step never races the terminal layer.
    void send(std::vector<std::uint8_t> const &bytes)
    {
        int const before = waiting(slave_);
        fd_serial_port(master_).write(bytes.data(), bytes.size());
        wait_for(slave_, before + static_cast<int>(bytes.size()));
    }
    // What the link wrote: at least the expected count (waiting up to 2 s for it), or what has
    // come within 50 ms when nothing is expected.
    std::vector<std::uint8_t> received(std::size_t expected = 0)
    {
        if (expected == 0) {
            ::usleep(50000);
        } else {
            wait_for(master_, static_cast<int>(expected));
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(waiting(master_), 0)));
        if (!bytes.empty()) {
            fd_serial_port(master_).read(bytes.data(), bytes.size(), 100);
        }
        return bytes;
    }
    // The desk's end, for a desk that runs on a thread of its own.
    int desk_descriptor() const { return master_; }

    std::vector<std::string> names{"ptydesk"};
    bool refuse = false;
    int opens = 0;
    unsigned opened_baud = 0;

private:
    static int waiting(int descriptor)
    {
        int count = 0;
        return ::ioctl(descriptor, FIONREAD, &count) == 0 ? count : -1;
    }
    static void wait_for(int descriptor, int count)
    {
        for (int tries = 0; tries < 2000 && waiting(descriptor) < count; ++tries) {
            ::usleep(1000);
        }
    }

    int master_ = -1;
    int slave_ = -1;
};

// Hands the link the desk's ports while the test keeps the desk.
class borrowed_ports : public serial_port_provider {
public:
    explicit borrowed_ports(serial_port_provider &ports) : ports_(ports) {}
    std::optional<std::vector<std::string>> list() override { return ports_.list(); }
    std::unique_ptr<serial_port> open(std::string const &name, unsigned baud, serial_open_failure &failure) override
    {
        return ports_.open(name, baud, failure);
    }

private:
    serial_port_provider &ports_;
};

} // namespace test_support
