// serial_port: the byte stream to a serial cab desk, and the system's ports that can be opened as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class serial_port {
public:
    virtual ~serial_port() = default;
    // Bytes received and not read yet; negative on an error.
    virtual int input_waiting() = 0;
    // Bytes written and not sent yet; negative on an error.
    virtual int output_waiting() = 0;
    // Reads up to count bytes, waiting at most timeout_ms (0: until all have come); the number
    // read, negative on an error.
    virtual int read(std::uint8_t *data, std::size_t count, unsigned timeout_ms) = 0;
    // Writes every byte, waiting as long as it takes; the number written, negative on an error.
    virtual int write(std::uint8_t const *data, std::size_t count) = 0;
    // Waits until everything written has been sent.
    virtual void drain() = 0;
};

// Why a port did not open.
enum class serial_open_failure { none, not_found, not_opened, config, flush };

class serial_port_provider {
public:
    virtual ~serial_port_provider() = default;
    // The system's serial ports in its order; nothing when they cannot be listed.
    virtual std::optional<std::vector<std::string>> list() = 0;
    // Opens the port for reading and writing at the rate, 8 data bits, 1 stop bit, no parity and
    // no flow control, and flushes both buffers; null, with the failing step, when that fails.
    virtual std::unique_ptr<serial_port> open(std::string const &name, unsigned baud, serial_open_failure &failure) = 0;
};

// The system's serial ports through libserialport.
std::unique_ptr<serial_port_provider> make_libserialport_provider();
