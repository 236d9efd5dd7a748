// motiontelemetry: the motion platform's link, one 48-byte packet per interval with the player
// vehicle's time, velocity, felt accelerations (g) and attitude.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "core/settings.h"
#include "platform/connected_socket.h"

class TDynamicObject;

class motiontelemetry {
public:
    static constexpr std::size_t packet_size = 48;
    using packet = std::array<std::uint8_t, packet_size>;

    // Where time comes from; tests set their own.
    struct clocks {
        std::function<std::int64_t()> monotonic_ns;  // the interval between packets
        std::function<double()> simulation_seconds; // the packet's time and the differences
    };
    static clocks system_clocks();

    // Connects the socket; throws std::runtime_error with the failing stage's message.
    explicit motiontelemetry(motiontelemetry_config const &config, clocks time = system_clocks());
    ~motiontelemetry();
    motiontelemetry(motiontelemetry const &) = delete;
    motiontelemetry &operator=(motiontelemetry const &) = delete;

    // Sends the packet that is due, if any.
    void send_due_packet();
    // The packet for the vehicle at a simulation time, dt seconds after the previous one; takes its samples.
    packet make_packet(TDynamicObject const &vehicle, double time, double dt);

private:
    struct samples {
        TDynamicObject const *vehicle = nullptr;
        bool has_position = false;
        bool has_velocity = false;
        glm::dvec3 position{0.0};
        glm::dvec3 velocity{0.0};
        double heading = 0.0;
    };

    motiontelemetry_config config_;
    clocks time_;
    std::unique_ptr<platform::connected_socket> socket_;
    std::int64_t last_packet_ns_ = 0;
    double last_simulation_time_ = 0.0;
    samples previous_;
};
