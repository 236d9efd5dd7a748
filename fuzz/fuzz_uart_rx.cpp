// Fuzz target of the serial desk's receive side: the first two bytes pick the lever features and the
// percentage mode, the rest is the desk's byte stream, served in chunks until it is drained.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "fuzz/fuzz_environment.h"
#include "input/uart_link.h"
#include "physics/vehicle_physics.h"
#include "tests/input/memory_serial_port.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr std::size_t input_limit = 16u << 10;
// 50,000,000 ns is 0.05 s, the same as updatetime below; the two should be changed together.
constexpr std::int64_t period_ns = 50000000;

bool prepare()
{
    fuzz_support::enter_empty_directory();
    // pins across all 16 data bytes, every kind
    std::ofstream("zq41_input-uart.ini") << "0 toggle batteryenable batterydisable\n"
                                            "9 impulse hornlowactivate\n"
                                            "47 value alerteracknowledge\n"
                                            "127 toggle radioenable radiodisable\n";
    return true;
}

bool const ready = prepare();

// Every posted command must name a catalogue entry.
void check_posted()
{
    // Command ids index the catalogue, so the valid ones run from 0 to count - 1.
    auto const count = static_cast<command_id>(command_catalog().size());
    for (auto &[recipient, queue] : global_command_bus().take_pending()) {
        for (auto const &packet : queue) {
            if (packet.command < 0 || packet.command >= count) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    // The first two bytes are configuration; an input of exactly two bytes is accepted and gives
    // an empty stream.
    if (!ready || size < 2 || size > input_limit) {
        return 0;
    }
    // Declared before the cab, which is bound to its address, so that it is destroyed after the
    // cab.
    TDynamicObject vehicle;
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "fz", "fz", 1);
    vehicle.Physics->MCPN = 7;
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&vehicle);
    simulation::player_cab = cab.get();

    uart_config config;
    config.enable = true;
    config.port = "memdesk";
    config.baud = 9600;
    config.updatetime = 0.05f;
    for (std::size_t i = 0; i < 4; ++i) {
        // Bits 0 to 3 switch one feature each: 0x05 turns on features 0 and 2.
        config.features[i] = (data[0] >> i & 1) != 0;
    }
    config.mainpercentage = (data[1] & 1) != 0;
    std::int64_t now = 0;
    auto desk = std::make_unique<test_support::memory_desk>(std::vector<std::uint8_t>(data + 2, data + size));
    // The link takes ownership of the desk, so this pointer is kept to feed it. It is used only
    // inside the block where the link lives.
    auto *stream = desk.get();
    {
        // The clock is a reference to now, so the loop controls the time the link sees without any
        // real waiting.
        uart_link link(config, std::move(desk), [&now] { return now; });
        link.load_bindings();
        // Chunks grow from 1 to 23 bytes and start over, 276 bytes per cycle. The longest stream,
        // 16382 bytes, has fully arrived in under 1400 steps, so 4096 only stops a run in which
        // the desk never drains.
        for (int step = 0; step < 4096 && !stream->drained(); ++step) {
            stream->arrive(1 + static_cast<std::size_t>(step % 23));
            // Time moves on a full update period before each exchange.
            now += period_ns;
            link.exchange();
            check_posted();
        }
    }
    simulation::player_cab = nullptr;
    // Checks once more after the link is destroyed, which covers commands posted while it shut
    // down.
    check_posted();
    return 0;
}
