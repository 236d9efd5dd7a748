// Network test support: a scratch working directory, reset hello globals, bounded pumping, raw loopback sockets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/settings.h"
#include "network/backend.h"
#include "network/byte_streams.h"
#include "network/message.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"

namespace net_test {

// Fresh settings with the seed known, the process in its own scratch directory, log lines captured.
class net_fixture : public ::testing::Test {
protected:
    // switch_ takes its path from scratch_, which works because scratch_ is declared first.
    // Destruction runs the other way, so switch_ goes before the directory it points into.
    net_fixture() : switch_(scratch_.path()) {
        global_settings() = sim_settings{};
        capture_ = std::make_unique<test_support::log_capture>();
        set_known_seed(4242);
    }
    ~net_fixture() override {
        // handlers of this case's released connections run here, not in the next case
        for (int pump = 0; pump < 20; ++pump) {
            network::backend_registry::pump_all();
        }
        // Released only after the pumping, so lines logged by late handlers still land in this
        // case's capture.
        capture_.reset();
        global_settings() = sim_settings{};
    }

    static void set_known_seed(std::uint32_t seed) {
        auto &settings = global_settings();
        settings.randomseed = seed;
        // The engine is seeded together with the stored number, so the two agree as they would
        // after a real start.
        settings.simulation_random_engine.seed(seed);
        settings.starting_timestamp = 1234567;
        settings.sceneryfile = "demo.scn";
        settings.seed_ready = true;
    }

    // Pumps, sleeps 1 ms, and fails with the condition's text after 2000 pumps or 5 s.
    static bool pump_until(std::function<bool()> const &done, std::string const &what,
                           std::function<void()> const &pump = network::backend_registry::pump_all) {
        // The pump runs before the condition is tested, so it runs at least once. With 1 ms sleeps
        // the 2000 rounds normally end first; the 5 s limit takes over when a round averages more
        // than 2.5 ms.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int count = 0; count < 2000 && std::chrono::steady_clock::now() < deadline; ++count) {
            pump();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This failure does not stop the test; the caller goes on with a false result.
        ADD_FAILURE() << "not reached: " << what;
        return false;
    }
    // Pumps a fixed number of times; for checking that nothing happens.
    static void pump_for(int count, std::function<void()> const &pump = network::backend_registry::pump_all) {
        for (int index = 0; index < count; ++index) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::size_t logged(std::string const &line) const { return capture_->count(line); }
    std::size_t logged_starting(std::string const &prefix) const { return capture_->count_starting(prefix); }
    std::vector<std::string> const &lines() const { return capture_->lines(); }

    test_support::scratch_directory scratch_;

private:
    test_support::working_directory switch_;
    std::unique_ptr<test_support::log_capture> capture_;
};

// A framed message as the project's encoder writes it.
inline std::string frame_bytes(network::message const &item) {
    // write_frame leaves the stream untouched when it refuses a message, so a body over the limit
    // gives an empty string here.
    std::ostringstream out;
    network::write_frame(item, out);
    return out.str();
}

// The array of five takes a four-letter literal and its closing zero, which is not copied. The
// length goes out low byte first, so 30 becomes 1e 00 00 00. It need not match any body, which
// lets a test announce a false size.
inline std::string header_bytes(char const (&magic)[5], std::uint32_t length) {
    std::string bytes(magic, 4);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((length >> shift) & 0xFF);
    }
    return bytes;
}

// A frame around an arbitrary body.
inline std::string raw_frame(std::string const &body) {
    return header_bytes("ZQ41", static_cast<std::uint32_t>(body.size())) + body;
}

inline command_packet packet_of(command_id id, double param1 = 0.0, int action = 1) {
    command_packet packet;
    packet.command = id;
    packet.action = action;
    packet.param1 = param1;
    return packet;
}

// A blocking loopback client socket for raw bytes; reads never block.
class raw_peer {
public:
    explicit raw_peer(std::uint16_t port) : descriptor_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // Connecting while the socket still blocks means the result is known at once. The system
        // completes the handshake for a listening port, so the server need not be pumped
        // meanwhile. Only then is the socket made non-blocking.
        connected_ = ::connect(descriptor_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        int one = 1;
        ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    }
    ~raw_peer() { ::close(descriptor_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    raw_peer(raw_peer const &) = delete;
    raw_peer &operator=(raw_peer const &) = delete;

    bool connected() const { return connected_; }
    void send(std::string const &bytes) {
        std::size_t sent = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (sent < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            // The socket may take only part of the data, so the loop goes on from what was sent.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // signal that ends the process.
            auto const count = ::send(descriptor_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count > 0) {
                sent += static_cast<std::size_t>(count);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // Whatever arrived; sets closed() when the peer ended the stream.
    std::string receive() {
        std::string out;
        char buffer[65536];
        for (;;) {
            // Reads until nothing is waiting. Zero is the orderly end of the stream; a negative
            // count, as on an empty socket, ends the read and leaves closed() as it was.
            auto const count = ::recv(descriptor_, buffer, sizeof buffer, 0);
            if (count > 0) {
                out.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count == 0) {
                closed_ = true;
            }
            return out;
        }
    }
    bool closed() const { return closed_; }

private:
    int descriptor_;
    bool connected_ = false;
    bool closed_ = false;
};

// Cuts a byte stream into decoded messages.
inline std::vector<std::shared_ptr<network::message>> decode_frames(std::string const &bytes) {
    std::vector<std::shared_ptr<network::message>> out;
    network::frame_decoder decoder;
    std::size_t at = 0;
    // An incomplete frame at the end is left out, so callers can append new bytes and decode the
    // whole string again. at grows only by lengths already checked, so the subtraction cannot
    // wrap.
    while (bytes.size() - at >= network::frame_header_size) {
        auto const header = decoder.header(std::span<char const, network::frame_header_size>(bytes.data() + at, 8));
        if (!header.magic_ok || bytes.size() - at - 8 < header.length) {
            break;
        }
        // A body the decoder refuses still adds an entry, a null pointer, so the size counts
        // frames rather than valid messages.
        out.push_back(decoder.body(std::span<char const>(bytes.data() + at + 8, header.length)).item);
        at += 8 + header.length;
    }
    return out;
}

} // namespace net_test
