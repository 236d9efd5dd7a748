// uart_link: the serial cab desk: the cab's lamps and gauges out in 52-byte packets, switches and levers in as commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command_types.h"
#include "core/settings.h"
#include "input/serial_port.h"

struct cab_hardware_state;

// Shared with the debug panel, which picks the port and the rate and switches the link on and off.
struct uart_link_status {
    std::vector<std::string> ports;
    int selected_port = -1;
    int current_port = -1;
    int selected_baud = -1; // into uart_link::baud_rates
    int current_baud = -1;
    unsigned baud = 0;      // in force
    std::string port_name;  // in force
    bool enabled = false;
    bool connected = false;
    bool synced = false;
    std::uint32_t packets_sent = 0;
    std::uint32_t packets_received = 0;
};

uart_link_status &global_uart_status();

struct uart_input_binding {
    enum kind_type : int { toggle = 0, impulse = 1, value = 2 };
    command_id second = -1; // the pin going to 0 of a toggle
    command_id first = -1;
    int kind = toggle;
    std::uint64_t pin = 0; // bit pin % 8 of received data byte pin / 8
};

class uart_link {
public:
    using clock_function = std::function<std::int64_t()>; // monotonic nanoseconds
    using port_source = std::function<std::unique_ptr<serial_port_provider>()>;

    static constexpr std::size_t sent_size = 52;
    static constexpr std::size_t received_size = 20;
    static constexpr std::array<char const *, 15> baud_rates{"300",    "1200",   "2400",   "4800",    "9600",
                                                             "19200",  "38400",  "57600",  "74880",   "115200",
                                                             "230400", "250000", "500000", "1000000", "2000000"};

    // From the settings' "uart" entries, on the ports of use_ports (the system's by default).
    uart_link();
    // The ports a link from the settings opens; an empty source gives back the system's.
    static void use_ports(port_source source);
    uart_link(uart_config const &config, std::unique_ptr<serial_port_provider> ports, clock_function now);
    // Sends the desk an all-dark packet before the port closes.
    ~uart_link();
    uart_link(uart_link const &) = delete;
    uart_link &operator=(uart_link const &) = delete;

    // "zq41_input-uart.ini"; false when it cannot be opened.
    bool load_bindings();
    // One step of the half-duplex exchange; once per frame.
    void exchange();

    bool open_port();
    void refresh_port_list();

    // The packet for the cab's state at the scenario clock's date and time.
    std::array<std::uint8_t, sent_size> build_packet(cab_hardware_state const &state);

    std::vector<uart_input_binding> bindings;
    std::array<std::uint8_t, 16> previous_input{};

private:
    void read_binding_line(std::string const &line);
    void reopen();
    // False when the port failed and was reopened.
    bool receive();
    void take_packet(std::array<std::uint8_t, received_size> const &packet);
    void post_bindings(std::array<std::uint8_t, 16> const &data);
    void post_levers(std::array<std::uint8_t, 16> const &data);
    void resynchronise();
    void send();
    void close_port();
    double seconds_since(std::int64_t stamp) const;
    void debug_log(std::string const &line) const;

    uart_config config_;
    std::unique_ptr<serial_port_provider> ports_;
    clock_function now_;
    std::unique_ptr<serial_port> port_;
    std::int64_t last_exchange_ = 0;
    std::int64_t last_open_ = 0;
    std::int64_t last_refresh_ = 0;
    std::int64_t last_send_ = 0;
    bool awaiting_reply_ = false;
    bool open_error_reported_ = false;
    int last_cab_bit_ = 0;
};
