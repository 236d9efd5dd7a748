// The serial cab desk's exchange: port and rate selection, opening, receiving, re-synchronising and sending.
#include "input/uart_link.h"

#include <chrono>
#include <cstdio>

#include <glm/vec3.hpp>

#include "cab/cab_hardware_state.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Each call of exchange() first applies a changed rate or port, then at the configured interval
// either opens the port or receives at most one packet and sends one back. Received bits become
// commands when they change, lever bytes with every packet; the cab's state goes out in return.
// Settings travel through global_uart_status(), where selected_* is the request and current_* what
// was last applied. Failed reads and writes during an exchange end in reopen(), and
// awaiting_reply_ holds back the next packet until the desk answers or reply_wait has passed.
constexpr std::uint8_t sync_byte = 0xEF;
constexpr double reply_wait = 1.0; // s before a desk that never answered is sent to again

std::int64_t steady_now()
{
    // The steady clock is not moved by changes of the system time; seconds_since() relies on the
    // nanosecond unit.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void post(command_id command, int action, double value1 = 0.0, double value2 = 0.0)
{
    // -1 marks a command that was not found; nothing is posted for it.
    if (command == -1) {
        return;
    }
    glm::vec3 location{0.f};
    global_command_bus().post(command, value1, value2, action, 0, location);
}

std::string hex_bytes(std::uint8_t const *data, std::size_t count)
{
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, "%02X ", data[i]);
        text += byte;
    }
    return text;
}

bool bit_of(std::array<std::uint8_t, 16> const &data, std::uint64_t pin)
{
    // Pin 10 is bit 2 of byte 1. The indexing relies on read_binding_line() keeping pins below
    // 128.
    return ((data[pin / 8] >> (pin % 8)) & 1u) != 0;
}

// A lever's raw reading within its tune range; 0 when the range is empty.
double lever(std::uint8_t low, std::uint8_t high, float min, float max)
{
    double const span = static_cast<double>(max) - min;
    if (span == 0.0) {
        return 0.0;
    }
    // The high byte is worth 256. A min above max reverses the lever: reading 250 with min 1000
    // and max 0 gives (250 - 1000) / -1000 = 0.75. Readings outside the range give results outside
    // 0..1.
    return ((low | (high << 8)) - static_cast<double>(min)) / span;
}

uart_link::port_source &ports_in_use()
{
    // Holds the source given to use_ports(). It is consulted when a link is default-constructed,
    // so a later change does not affect an existing link.
    static uart_link::port_source source;
    return source;
}

TVehiclePhysics *player_physics()
{
    auto *const vehicle = simulation::player_vehicle();
    return vehicle != nullptr ? vehicle->Physics.get() : nullptr;
}

} // namespace

uart_link_status &global_uart_status()
{
    static uart_link_status status;
    return status;
}

uart_link::uart_link()
    : uart_link(global_settings().uart, ports_in_use() ? ports_in_use()() : make_libserialport_provider(), steady_now)
{
}

void uart_link::use_ports(port_source source)
{
    ports_in_use() = std::move(source);
}

uart_link::uart_link(uart_config const &config, std::unique_ptr<serial_port_provider> ports, clock_function now)
    : config_(config), ports_(std::move(ports)), now_(std::move(now))
{
    auto &status = global_uart_status();
    status.enabled = config_.enable;
    status.port_name = config_.port;
    status.baud = static_cast<unsigned>(config_.baud);
    // baud_rates holds text, so the rate is compared as text. A rate missing from the table leaves
    // selected_baud unchanged, yet status.baud still takes it.
    auto const rate = std::to_string(config_.baud);
    for (std::size_t i = 0; i < baud_rates.size(); ++i) {
        if (rate == baud_rates[i]) {
            status.selected_baud = static_cast<int>(i);
        }
    }
    last_exchange_ = last_open_ = now_();
    refresh_port_list();
}

uart_link::~uart_link()
{
    if (port_ == nullptr) {
        return;
    }
    // The parting packet is four sync bytes followed by zeros, drained before the port_ member is
    // destroyed.
    std::array<std::uint8_t, sent_size> dark{};
    for (std::size_t i = 0; i < 4; ++i) {
        dark[i] = sync_byte;
    }
    port_->write(dark.data(), dark.size());
    port_->drain();
}

double uart_link::seconds_since(std::int64_t stamp) const
{
    return static_cast<double>(now_() - stamp) * 1e-9;
}

void uart_link::debug_log(std::string const &line) const
{
    if (config_.debug) {
        write_log_str(line, log_types::generic);
    }
}

void uart_link::refresh_port_list()
{
    auto &status = global_uart_status();
    // Stamped before listing, so after a failure the next periodic attempt waits the usual
    // interval; the old list and selection stay in place meanwhile.
    last_refresh_ = now_();
    auto listed = ports_->list();
    if (!listed) {
        write_log_str("uart: cannot read serial ports list", log_types::generic);
        return;
    }
    status.ports = std::move(*listed);
    // Both indexes are found again by name, because a port's position may differ in the new list.
    // Setting them together also keeps exchange() from taking the new index for a request to
    // switch.
    status.selected_port = status.current_port = -1;
    for (std::size_t i = 0; i < status.ports.size(); ++i) {
        if (status.ports[i] == status.port_name) {
            status.selected_port = status.current_port = static_cast<int>(i);
            break;
        }
    }
}

void uart_link::close_port()
{
    port_.reset();
}

bool uart_link::open_port()
{
    auto &status = global_uart_status();
    if (port_ == nullptr) {
        refresh_port_list();
    }
    // The old handle is released first so that the same port can be opened again.
    close_port();
    last_open_ = now_();
    auto failure = serial_open_failure::none;
    port_ = ports_->open(status.port_name, status.baud, failure);
    if (port_ == nullptr) {
        // Only the first failure in a series is reported; the flag stays set until an open
        // succeeds.
        if (!open_error_reported_) {
            status.connected = false;
            switch (failure) {
            case serial_open_failure::not_opened:
                report_error("uart: cannot open port '" + status.port_name + "'", log_types::generic);
                break;
            case serial_open_failure::config:
                report_error("uart: cannot set config", log_types::generic);
                break;
            case serial_open_failure::flush:
                report_error("uart: cannot flush", log_types::generic);
                break;
            default:
                report_error("uart: cannot find specified port '" + status.port_name + "'", log_types::generic);
                break;
            }
        }
        open_error_reported_ = true;
        refresh_port_list();
        return false;
    }
    // Reopening a port that was connected, with no failed attempt in between, skips this block, so
    // the counters and awaiting_reply_ survive.
    if (open_error_reported_ || !status.connected) {
        open_error_reported_ = false;
        report_error("uart: connected to '" + status.port_name + "'", log_types::generic);
        status.packets_sent = status.packets_received = 0;
        status.connected = true;
        awaiting_reply_ = false;
    }
    return true;
}

void uart_link::reopen()
{
    open_port();
}

void uart_link::exchange()
{
    auto &status = global_uart_status();
    if (status.selected_baud != status.current_baud && status.selected_baud >= 0 &&
        status.selected_baud < static_cast<int>(baud_rates.size())) {
        status.baud = static_cast<unsigned>(std::stoul(baud_rates[status.selected_baud]));
        status.current_baud = status.selected_baud;
        status.packets_sent = status.packets_received = 0;
        // With connected cleared, a successful open_port() starts afresh and clears
        // awaiting_reply_.
        status.connected = false;
        open_port();
    }
    if (!status.ports.empty() && status.selected_port >= 0 && status.selected_port != status.current_port &&
        status.selected_port < static_cast<int>(status.ports.size())) {
        status.port_name = status.ports[status.selected_port];
        status.current_port = status.selected_port;
        status.packets_sent = status.packets_received = 0;
        status.connected = false;
        open_port();
    }
    // This comes after the port selection check because a refresh overwrites selected_port. The
    // list is renewed after 5 s with an open port and after 1 s without.
    if (seconds_since(last_refresh_) > (port_ != nullptr ? 5.0 : 1.0)) {
        refresh_port_list();
    }
    if (!status.enabled) {
        close_port();
        status.connected = false;
        return;
    }
    if (seconds_since(last_exchange_) < config_.updatetime) {
        return;
    }
    last_exchange_ = now_();
    if (port_ == nullptr) {
        // After a reported failure, these attempts are at least 1 s apart.
        if (open_error_reported_ && seconds_since(last_open_) < 1.0) {
            return;
        }
        open_port();
        return;
    }
    // send() dereferences the cab, so without one nothing is exchanged and received bytes are left
    // unread.
    if (simulation::player_cab == nullptr) {
        return;
    }
    // receive() is also true when no full packet has come, so the first packet can go out before
    // the desk has said anything.
    if (receive()) {
        send();
    }
}

bool uart_link::receive()
{
    int const waiting = port_->input_waiting();
    if (waiting < 0) {
        reopen();
        return false;
    }
    // A partial packet is left for a later exchange, so the read below finds all its bytes already
    // there.
    if (waiting < static_cast<int>(received_size)) {
        return true;
    }
    std::array<std::uint8_t, received_size> packet{};
    if (port_->read(packet.data(), packet.size(), 0) != static_cast<int>(packet.size())) {
        reopen();
        return false;
    }
    if (packet[0] == sync_byte && packet[1] == sync_byte && packet[2] == sync_byte && packet[3] == sync_byte) {
        take_packet(packet);
        return true;
    }
    global_uart_status().synced = false;
    debug_log("uart: bad sync");
    resynchronise();
    return false;
}

void uart_link::take_packet(std::array<std::uint8_t, received_size> const &packet)
{
    auto &status = global_uart_status();
    status.synced = true;
    debug_log("uart: sync ok");
    ++status.packets_received;
    std::array<std::uint8_t, 16> data{};
    std::copy(packet.begin() + 4, packet.end(), data.begin());
    debug_log("uart: rx: " + hex_bytes(data.data(), data.size()));
    awaiting_reply_ = false;
    // Bindings are compared with previous_input, so it is replaced only after they are posted.
    post_bindings(data);
    post_levers(data);
    previous_input = data;
}

void uart_link::post_bindings(std::array<std::uint8_t, 16> const &data)
{
    for (auto const &binding : bindings) {
        bool const now_set = bit_of(data, binding.pin);
        if (now_set == bit_of(previous_input, binding.pin)) {
            continue;
        }
        switch (binding.kind) {
        case uart_input_binding::impulse:
            post(binding.first, now_set ? command_action::press : command_action::release);
            break;
        case uart_input_binding::toggle:
            // Each edge has its own command, and both are sent as a press.
            post(now_set ? binding.first : binding.second, command_action::press);
            break;
        default:
            post(binding.first, command_action::press);
            break;
        }
    }
}

void uart_link::post_levers(std::array<std::uint8_t, 16> const &data)
{
    auto const &tune = config_.tune;
    if (config_.features[0]) {
        double value = data[6];
        double fraction = 0.0;
        auto *const physics = player_physics();
        if (config_.mainpercentage) {
            fraction = data[6] * 0.01;
            // With MCPN 11, a byte of 50 gives 10 * 0.5 + 1 = 6. Bytes 0 and 1 give fractions not
            // above 0.01 and are posted as they are.
            if (fraction > 0.01 && physics != nullptr) {
                value = (physics->MCPN - 1) * fraction + 1.0;
            }
        }
        post(find_command_id("mastercontrollerset"), command_action::press, value);
        if (config_.mainpercentage && physics != nullptr) {
            physics->EimAnalogDemand = fraction;
        }
    }
    if (config_.features[1]) {
        // The byte is signed: 0xFF is posted as -1.
        post(find_command_id("secondcontrollerset"), command_action::press, static_cast<std::int8_t>(data[7]));
    }
    if (config_.features[2]) {
        post(find_command_id("trainbrakeset"), command_action::press, lever(data[8], data[9], tune[0], tune[1]));
    }
    if (config_.features[3]) {
        post(find_command_id("independentbrakeset"), command_action::press,
             lever(data[10], data[11], tune[2], tune[3]));
    }
}

// A bad start: bytes are read one by one until four sync bytes in a row, then the rest of that
// packet is skipped.
void uart_link::resynchronise()
{
    // Counts other bytes and timeouts since the last sync byte. On a silent line, 60 reads of 10
    // ms each give up after about 0.6 s.
    int strangers = 0;
    int syncs = 0;
    while (strangers < 60) {
        std::uint8_t byte = 0;
        int const got = port_->read(&byte, 1, 10);
        if (got < 0) {
            reopen();
            return;
        }
        if (got == 0) {
            ++strangers; // a read that timed out counts as a stranger
            syncs = 0;
            continue;
        }
        debug_log("uart: read byte: " + std::to_string(byte));
        if (byte != sync_byte) {
            ++strangers;
            syncs = 0;
            continue;
        }
        strangers = 0;
        if (++syncs == 4) {
            debug_log("uart: synced, skipping one packet..");
            // Dropping the 16 data bytes that follow the sync bytes puts the next read at the
            // start of a packet.
            std::array<std::uint8_t, 16> skipped{};
            if (port_->read(skipped.data(), skipped.size(), 500) != static_cast<int>(skipped.size())) {
                reopen();
                return;
            }
            // The skipped packet still counts as the desk's answer.
            awaiting_reply_ = false;
            return;
        }
    }
    debug_log("uart: tired of trying");
}

void uart_link::send()
{
    if (awaiting_reply_ && seconds_since(last_send_) > reply_wait) {
        // a desk that only answers requests would otherwise never hear from us again
        debug_log("uart: no reply, sending again");
        awaiting_reply_ = false;
    }
    // One packet goes out per answer, and none while earlier bytes are unsent. A negative result
    // from output_waiting() also skips this turn.
    if (awaiting_reply_ || port_->output_waiting() != 0) {
        return;
    }
    cab_hardware_state state;
    simulation::player_cab->GetHardwareState(state);
    auto const packet = build_packet(state);
    debug_log("uart: tx: " + hex_bytes(packet.data(), packet.size()));
    if (port_->write(packet.data(), packet.size()) != static_cast<int>(packet.size())) {
        reopen();
        return;
    }
    ++global_uart_status().packets_sent;
    awaiting_reply_ = true;
    last_send_ = now_();
}
