// The peer driver's socket tools: a forwarding relay that can cut its links, the hostile sender, the recording reader.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "network/message.h"
#include "peer_run.h"
#include "tests/network/hostile_inputs.h"

namespace netpeer {

namespace {

using clock = std::chrono::steady_clock;

// The caller owns the returned descriptor; -1 means there is nothing to close.
int connect_loopback(int port) {
    int const descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Also catches a failed socket call, because connecting descriptor -1 fails as well.
    if (::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    // Sends small pieces at once instead of letting the system gather them, which would add delay
    // to each frame.
    int one = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return descriptor;
}

// The address keeps port 0, so the system picks a free port. The port argument is written only on
// success.
int listen_loopback(int &port) {
    int const descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(descriptor, 4) != 0) {
        ::close(descriptor);
        return -1;
    }
    // The chosen port is known only after the bind, so it is read back and converted from network
    // byte order.
    socklen_t length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return descriptor;
}

// One send may take only part of the data: if 4000 of 10000 bytes go out, the loop carries on with
// the other 6000. On false, some of the data may already have been sent.
bool send_all(int descriptor, char const *data, std::size_t size) {
    while (size > 0) {
        // With MSG_NOSIGNAL a closed peer shows up as an error result instead of a SIGPIPE that
        // would end the process.
        auto const sent = ::send(descriptor, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Owns both descriptors; -1 marks a link that has been closed and waits for removal.
struct link {
    int near = -1; // the relay's client
    int far = -1;  // the server
};

void close_link(link &pair) {
    ::close(pair.near);
    ::close(pair.far);
    pair = {};
}

// Moves what is ready from one end to the other; false when either end is gone.
bool forward(int from, int to) {
    char buffer[65536];
    // Would block on an idle socket, so forward is called only after poll has reported the
    // descriptor. A result of 0 is the other end's orderly close.
    auto const count = ::recv(from, buffer, sizeof buffer, 0);
    return count > 0 && send_all(to, buffer, static_cast<std::size_t>(count));
}

} // namespace

// A single thread serves the listener and all links, and looks for the control files once per
// round.
int run_relay(std::string const &directory, int target_port) {
    namespace fs = std::filesystem;
    int port = 0;
    int const listener = listen_loopback(port);
    if (listener < 0) {
        return 1;
    }
    std::ofstream(fs::path(directory) / "port.txt") << port << "\n";
    auto const deadline = clock::now() + std::chrono::seconds(300);
    std::vector<link> links;
    auto cut = false;
    while (!fs::exists(fs::path(directory) / "stop") && clock::now() < deadline) {
        // Acts once, even if the file stays in place. The listener remains open, so clients can
        // connect again after the cut.
        if (!cut && fs::exists(fs::path(directory) / "cut")) {
            cut = true;
            for (auto &pair : links) {
                close_link(pair);
            }
            links.clear();
        }
        // Entry 0 is the listener, and link i sits at 1 + 2i (near) and 2 + 2i (far). The loop
        // below relies on this layout matching links: two links give five entries, read as 1, 2
        // and 3, 4.
        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        for (auto const &pair : links) {
            watched.push_back({pair.near, POLLIN, 0});
            watched.push_back({pair.far, POLLIN, 0});
        }
        // The 5 ms timeout bounds how long an idle relay takes to notice a control file.
        if (::poll(watched.data(), watched.size(), 5) <= 0) {
            continue;
        }
        // the links polled above first: an accepted one joins the next round
        for (std::size_t index = 0; 2 * index + 2 < watched.size(); ++index) {
            auto const near_ready = watched[1 + 2 * index].revents;
            auto const far_ready = watched[2 + 2 * index].revents;
            auto alive = true;
            // Any event counts, not just POLLIN: a hang-up or an error also goes to recv, which
            // then reports that the end is gone.
            if (near_ready != 0) {
                alive = forward(links[index].near, links[index].far);
            }
            if (alive && far_ready != 0) {
                alive = forward(links[index].far, links[index].near);
            }
            if (!alive) {
                // Only closed here; erasing it now would shift the later links away from their
                // entries in watched.
                close_link(links[index]);
            }
        }
        if ((watched[0].revents & POLLIN) != 0) {
            int const near = ::accept(listener, nullptr, nullptr);
            // Each accepted client gets its own connection to the target. If the target refuses,
            // the client is closed instead of being left waiting.
            int const far = near >= 0 ? connect_loopback(target_port) : -1;
            if (far >= 0) {
                int one = 1;
                ::setsockopt(near, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                links.push_back({near, far});
            } else if (near >= 0) {
                ::close(near);
            }
        }
        std::erase_if(links, [](link const &pair) { return pair.near < 0; });
    }
    for (auto &pair : links) {
        close_link(pair);
    }
    ::close(listener);
    return 0;
}

// Each row gets its own connection, so no row starts on a stream an earlier one has spoiled. A
// failed connect or send ends the run with 1.
int run_hostile(int port) {
    for (auto const &row : net_test::hostile_rows()) {
        if (row.needs_unknown_seed) {
            continue;
        }
        int const descriptor = connect_loopback(port);
        if (descriptor < 0 || !send_all(descriptor, row.bytes.data(), row.bytes.size())) {
            std::fprintf(stderr, "hostile: cannot send to port %d\n", port);
            return 1;
        }
        // a dropped row ends with the server's close; the others get a few of its frames' time
        auto const until = clock::now() + std::chrono::milliseconds(250);
        char buffer[4096];
        while (clock::now() < until) {
            pollfd watched{descriptor, POLLIN, 0};
            // Whatever arrives is read and dropped. The wait ends early on a close or an error,
            // otherwise after the 250 ms.
            if (::poll(&watched, 1, 10) > 0 && ::recv(descriptor, buffer, sizeof buffer, 0) <= 0) {
                break;
            }
        }
        ::close(descriptor);
    }
    return 0;
}

int read_recording(std::string const &file) {
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        std::printf("unreadable\n");
        return 1;
    }
    input.seekg(0, std::ios_base::end);
    auto const size = input.tellg();
    input.seekg(0);
    unsigned long frames = 0, other = 0;
    // Compares the read position with the file size, so a recording that ends exactly after a
    // message adds nothing to other.
    while (input.tellg() < size) {
        auto const item = network::read_message(input);
        if (!item) {
            // A message that cannot be read ends the reading and counts once: three frames and a
            // broken tail print "frames 3 other 1". The result is still 0; only a file that does
            // not open gives 1.
            ++other;
            break;
        }
        if (item->type == network::message_type::frame_info) {
            ++frames;
        } else {
            ++other;
        }
    }
    std::printf("frames %lu other %lu\n", frames, other);
    return 0;
}

} // namespace netpeer
