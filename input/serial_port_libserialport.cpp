// Serial ports through libserialport: listing, opening at 8N1 without flow control, and the byte stream.
#include "input/serial_port.h"

#include <libserialport.h>

namespace {

// Wraps one libserialport handle as a byte stream, and lists and opens the ports that become such
// streams. open() goes through lookup, opening, configuration and flushing, names the step that
// failed, and hands the handle to a libserialport_port once it is open. That object then owns the
// handle, closing and freeing it on destruction. Reads, writes and waiting counts pass the
// library's results through unchanged, so its negative error codes reach the caller.
class libserialport_port : public serial_port {
public:
    explicit libserialport_port(sp_port *port) : port_(port) {}
    ~libserialport_port() override
    {
        sp_close(port_);
        sp_free_port(port_);
    }
    libserialport_port(libserialport_port const &) = delete;
    libserialport_port &operator=(libserialport_port const &) = delete;

    int input_waiting() override { return sp_input_waiting(port_); }
    int output_waiting() override { return sp_output_waiting(port_); }
    int read(std::uint8_t *data, std::size_t count, unsigned timeout_ms) override
    {
        return sp_blocking_read(port_, data, count, timeout_ms);
    }
    int write(std::uint8_t const *data, std::size_t count) override
    {
        // A timeout of 0 makes the library wait without limit until all bytes are written.
        return sp_blocking_write(port_, data, count, 0);
    }
    void drain() override { sp_drain(port_); }

private:
    sp_port *port_;
};

// The port's configuration, released whatever happens.
bool configure(sp_port *port, unsigned baud)
{
    sp_port_config *config = nullptr;
    if (sp_new_config(&config) != SP_OK) {
        return false;
    }
    // The && chain stops at the first setting that fails; the port itself is touched only by the
    // final sp_set_config.
    bool const set = sp_set_config_baudrate(config, static_cast<int>(baud)) == SP_OK &&
                     sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE) == SP_OK &&
                     sp_set_config_bits(config, 8) == SP_OK && sp_set_config_stopbits(config, 1) == SP_OK &&
                     sp_set_config_parity(config, SP_PARITY_NONE) == SP_OK && sp_set_config(port, config) == SP_OK;
    sp_free_config(config);
    return set;
}

class libserialport_provider : public serial_port_provider {
public:
    std::optional<std::vector<std::string>> list() override
    {
        sp_port **ports = nullptr;
        if (sp_list_ports(&ports) != SP_OK) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        // The list ends with a null pointer. The names are copied because sp_free_port_list
        // releases them along with the ports.
        for (auto **each = ports; *each != nullptr; ++each) {
            names.emplace_back(sp_get_port_name(*each));
        }
        sp_free_port_list(ports);
        return names;
    }

    std::unique_ptr<serial_port> open(std::string const &name, unsigned baud, serial_open_failure &failure) override
    {
        sp_port *port = nullptr;
        if (sp_get_port_by_name(name.c_str(), &port) != SP_OK) {
            failure = serial_open_failure::not_found;
            return nullptr;
        }
        if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
            failure = serial_open_failure::not_opened;
            // No object owns the handle yet, so it is freed by hand, and not closed because it
            // never opened.
            sp_free_port(port);
            return nullptr;
        }
        // From here the early returns need no cleanup: destroying opened closes and frees the
        // port.
        auto opened = std::make_unique<libserialport_port>(port);
        if (!configure(port, baud)) {
            failure = serial_open_failure::config;
            return nullptr;
        }
        if (sp_flush(port, SP_BUF_BOTH) != SP_OK) {
            failure = serial_open_failure::flush;
            return nullptr;
        }
        failure = serial_open_failure::none;
        return opened;
    }
};

} // namespace

std::unique_ptr<serial_port_provider> make_libserialport_provider()
{
    return std::make_unique<libserialport_provider>();
}
