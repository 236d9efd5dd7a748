// Posting, delivery, hand-over and held-command repeats of the command bus.
#include "core/command_bus.h"

#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"

namespace {

// Carries commands from posters to recipients through two sets of queues. An ordinary post waits
// in pending_ until take_pending hands the batch over, and poll sees it only once push_batch has
// put it into delivery_. Camera commands skip that wait. push_one also records which commands are
// held, and repeat_held queues repeats for them straight into delivery_.
constexpr std::size_t initial_buckets = 8;

// Relies on release being the lowest action value and repeat the highest.
bool is_known_action(int action) {
    return action >= command_action::release && action <= command_action::repeat;
}

std::optional<std::uint16_t> player_vehicle() {
    auto const lookup = registered_player_vehicle_lookup();
    return lookup != nullptr ? lookup() : std::nullopt;
}

} // namespace

// Appends behind the packets already queued for a recipient, so the order within each batch is
// kept.
void command_batch_merge(command_batch &target, command_batch const &source) {
    for (auto const &[recipient, packets] : source) {
        auto &queue = target[recipient];
        queue.insert(queue.end(), packets.begin(), packets.end());
    }
}

command_bus::command_bus() : delivery_(initial_buckets), pending_(initial_buckets) {}

void command_bus::post(command_id command, double param1, double param2, int action,
                       std::uint16_t recipient_index, glm::vec3 &location, std::string_view payload) {
    auto const *info = find_command(command);
    if (info == nullptr || !is_known_action(action)) {
        return;
    }
    // Index 0 stands for the player's vehicle. With no lookup registered or no vehicle found, the
    // command is dropped.
    if (info->kind == recipient_kind::vehicle && recipient_index == 0) {
        auto const player = player_vehicle();
        if (!player) {
            return;
        }
        recipient_index = *player;
    }
    // An exact zero vector counts as no location given. The parameter is a reference, so the
    // caller's variable receives the camera position too.
    if (location == glm::vec3(0.f)) {
        location = glm::vec3(global_settings().camera.position);
    }
    command_packet packet;
    packet.command = command;
    packet.action = action;
    packet.param1 = param1;
    packet.param2 = param2;
    packet.time_delta = timer_delta();
    packet.free_fly = free_fly;
    packet.location = location;
    packet.payload = std::string(payload);

    // Kind and index share one key; a poller must build it the same way, as DispatchCommands does
    // with its NetworkId.
    auto const recipient = info->kind | recipient_index;
    if (info->kind == recipient_kind::camera) {
        push_one(packet, recipient);
    } else {
        pending_[recipient].push_back(std::move(packet));
    }
}

bool command_bus::poll(command_packet &packet, command_recipient recipient) {
    auto found = delivery_.find(recipient);
    if (found == delivery_.end() || found->second.empty()) {
        return false;
    }
    // The emptied queue stays in the map: the recipient is likely to get more.
    packet = std::move(found->second.front());
    found->second.pop_front();
    return true;
}

command_batch command_bus::take_pending() {
    // The swap empties pending_ as it hands the packets over, so none is taken twice.
    command_batch taken(initial_buckets);
    taken.swap(pending_);
    return taken;
}

void command_bus::push_batch(command_batch const &batch) {
    for (auto const &[recipient, packets] : batch) {
        for (auto const &packet : packets) {
            push_one(packet, recipient);
        }
    }
}

void command_bus::push_one(command_packet const &packet, command_recipient recipient) {
    // Packets from peers arrive here unchecked.
    auto const *info = find_command(packet.command);
    if (info == nullptr || !is_known_action(packet.action)) {
        return;
    }
    if (info->flag == 1) {
        held_command const held{packet.command, recipient};
        switch (packet.action) {
        case command_action::press:
            held_.insert(held);
            break;
        case command_action::release:
            held_.erase(held);
            break;
        default:
            // Repeats of such commands are refused from outside, since repeat_held makes them
            // here.
            return;
        }
    }
    delivery_[recipient].push_back(packet);
}

// Adds one repeat per held command and call, until its release arrives. It bypasses push_one,
// which would discard these packets.
void command_bus::repeat_held() {
    for (auto const &[command, recipient] : held_) {
        command_packet packet;
        packet.command = command;
        packet.action = command_action::repeat;
        packet.time_delta = timer_delta();
        delivery_[recipient].push_back(std::move(packet));
    }
}

player_vehicle_lookup &registered_player_vehicle_lookup() {
    static player_vehicle_lookup lookup = nullptr;
    return lookup;
}

command_bus &global_command_bus() {
    static command_bus bus;
    return bus;
}
