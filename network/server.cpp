// The server's message handling: the hello gate, the sender checks and the per-frame push.
#include "network/server.h"

#include <cmath>

#include "cab/cab_registry.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/settings.h"

namespace network {

namespace {

// One NaN or infinite component is enough to reject the vector.
bool finite(glm::vec3 const &value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

// A recipient packs a kind in its high bits and an index in the bits of index_mask. The simulation
// is a single target, so its index must be 0, while a vehicle's index has to match a registered
// cab. A recipient of another kind does not exist here.
bool recipient_exists(command_recipient recipient) {
    auto const kind = recipient & ~recipient_kind::index_mask;
    auto const index = recipient & recipient_kind::index_mask;
    if (kind == recipient_kind::simulation) {
        return index == 0;
    }
    return kind == recipient_kind::vehicle && simulation::cab_registry.find_by_network_id(int(index)) != nullptr;
}

} // namespace

bool acceptable_peer_command(command_packet const &packet, command_recipient recipient) {
    // An unknown command id yields null and is refused before info is read. The action test is a
    // range from release to repeat, both included, so it depends on the order of those
    // enumerators.
    auto const *info = find_command(packet.command);
    if (info == nullptr || packet.action < command_action::release || packet.action > command_action::repeat) {
        return false;
    }
    // camera commands never travel
    if (info->kind != (recipient & ~recipient_kind::index_mask) || !recipient_exists(recipient)) {
        return false;
    }
    // A single non-finite number refuses the whole packet, so what lands in received_ holds finite
    // parameters, time and location.
    return std::isfinite(packet.param1) && std::isfinite(packet.param2) && std::isfinite(packet.time_delta) &&
           finite(packet.location);
}

server::~server() { close(); }

// Dispatch goes by the type tag, and the tag is what makes the static_casts in the two handlers
// valid. A frame_info derives from request_command but carries its own tag, so one sent by a
// client ends in the default branch and its commands are not taken.
void server::on_message(connection &link, std::shared_ptr<message> const &item) {
    if (link.state == connection_state::dropped) {
        return;
    }
    switch (item->type) {
    case message_type::client_hello:
        on_client_hello(link, *item);
        return;
    case message_type::request_command:
        on_request(link, *item);
        return;
    default:
        link.note_ignored(item->type, "a client");
    }
}

// The checks run in order: link state, protocol version, seed. Each failure drops the link and
// returns, so the link's catch-up fields change only for a hello that passed them all.
void server::on_client_hello(connection &link, message const &item) {
    auto const &hello = static_cast<client_hello const &>(item);
    auto const &settings = global_settings();
    if (link.state != connection_state::fresh) {
        // a second catch-up would send the same frames twice
        link.drop_with("net: repeated client hello, dropping peer");
        return;
    }
    if (hello.version != protocol_version) {
        link.drop_with("net: client hello with protocol version " + std::to_string(hello.version) +
                       ", dropping peer");
        return;
    }
    // The answer carries randomseed, so no client is accepted until that value is settled.
    if (!settings.seed_ready) {
        link.drop_with("net: client hello before the simulation seed is known, dropping peer");
        return;
    }
    // These fields must be in place before send_one below, because the completed write starts the
    // catch-up from them.
    link.recording = recording_;
    link.playback_position = 0;
    link.resume_count = hello.resume_count;
    // While the link is catching up, push_frame passes it over, since only live links get pushed
    // frames. A second hello now fails the fresh test above.
    link.state = connection_state::catching_up;
    server_hello answer;
    answer.seed = settings.randomseed;
    answer.timestamp = settings.starting_timestamp;
    answer.scenario = settings.sceneryfile;
    write_log("net: client accepted", log_types::net);
    // the catch-up starts when this write completes
    link.send_one(answer);
}

void server::on_request(connection &link, message const &item) {
    // Only a fresh link is turned away, so a client may send commands while it is still catching
    // up.
    if (link.state == connection_state::fresh) {
        link.drop_with("net: command request before client hello, dropping peer");
        return;
    }
    auto const &request = static_cast<request_command const &>(item);
    std::size_t total = 0;
    std::size_t refused = 0;
    // Packets are judged one by one, and a bad one does not spoil the rest: of 5 packets with 2
    // refused, 3 are stored in their order and the log says 2 of 5.
    for (auto const &[recipient, queue] : request.commands) {
        for (auto const &packet : queue) {
            ++total;
            if (acceptable_peer_command(packet, recipient)) {
                // The queue for a recipient is created by its first accepted packet, so a
                // recipient whose packets were all refused leaves no empty queue behind.
                received_[recipient].push_back(packet);
            } else {
                ++refused;
            }
        }
    }
    if (refused > 0) {
        write_log_str("net: refused " + std::to_string(refused) + " of " + std::to_string(total) +
                          " commands from a client",
                      log_types::net);
    }
}

// Clearing after the merge ensures that a command is handed over once; the next call sees only
// what arrived since.
void server::collect_commands(command_batch &out) {
    command_batch_merge(out, received_);
    received_.clear();
}

// Dropped links stay in clients_ until this erase or close, so other loops over the list must
// expect them. The live links are all handed the same encoded buffer.
void server::push_frame(shared_bytes const &frame) {
    std::erase_if(clients_, [](auto const &link) { return link->state == connection_state::dropped; });
    for (auto const &link : clients_) {
        if (link->state == connection_state::live) {
            link->send_encoded(frame);
        }
    }
}

bool server::has_pending_writes() const {
    for (auto const &link : clients_) {
        // A dropped link is left out, so writes it can no longer finish do not keep the result
        // true.
        if (link->state != connection_state::dropped && link->has_pending_writes()) {
            return true;
        }
    }
    return false;
}

// The list is empty afterwards, so the destructor's call does nothing after an explicit close.
void server::close() {
    for (auto const &link : clients_) {
        link->close();
    }
    clients_.clear();
}

} // namespace network
