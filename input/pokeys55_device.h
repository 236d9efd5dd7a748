// PoKeys55_device: one PoKeys55 USB board, its request/reply reports and the console's polling cycle.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/hid_transport.h"

class PoKeys55_device {
public:
    static constexpr std::size_t report_size = 65;
    static constexpr int analog_channels = 7;
    // A board that stops answering must not freeze the frame.
    static constexpr int read_timeout_ms = 5;

    // Finds and opens the board; null when there is none.
    using opener = std::function<std::unique_ptr<platform::hid_transport>()>;
    // The hidraw node of the board: vendor 1DC3, product 1001, interface 01, release 1000.
    static std::unique_ptr<platform::hid_transport> open_hidraw(std::string const &sysfs_root,
                                                                std::string const &dev_root);

    explicit PoKeys55_device(opener open);

    // Drops an open transport and opens the board again; the error count becomes 0.
    bool open_device();
    bool write_report(std::uint8_t command, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                      std::uint8_t p4 = 0);
    // True for exactly 65 bytes echoing the last request's counter.
    bool read_report();
    // "PoKeys55 #serial vmajor.minor.third"; empty without a reply or without a device.
    std::string identity_text();
    // One step of the output/input rotation; false after more than nine errors in a row.
    bool cycle(bool restart);

    void set_analog_output(int channel, std::uint16_t value);
    float analog_input(int channel) const { return inputs_.at(channel); }
    std::uint32_t input_word() const { return input_word_; }
    bool is_open() const { return transport_ != nullptr; }
    bool ok() const { return ok_; }
    int step() const { return step_; }
    std::array<std::uint8_t, report_size> const &output_report() const { return output_; }

private:
    bool request_or_reply(std::uint8_t command);
    void store_inputs();

    opener open_;
    std::unique_ptr<platform::hid_transport> transport_;
    std::uint8_t counter_ = 0;
    std::uint8_t last_command_ = 0;
    bool has_last_command_ = false;
    int step_ = 0;
    int errors_ = 0;
    bool ok_ = true;
    std::array<std::uint8_t, report_size> output_{};
    std::array<std::uint8_t, report_size> input_{};
    std::array<std::uint16_t, analog_channels> outputs_{};
    std::array<float, analog_channels> inputs_{-1.f, -1.f, -1.f, -1.f, -1.f, -1.f, -1.f};
    std::uint32_t input_word_ = 0;
};
