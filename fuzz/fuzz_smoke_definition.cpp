// Fuzz target of the particle-source definitions: the input is data/fuzz.txt, attached and run for 50 frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_resolver.h"
#include "core/settings.h"
#include "core/timer.h"
#include "fuzz/fuzz_environment.h"
#include "simulation/particle_registry.h"

namespace {

constexpr std::size_t input_limit = 16u << 10;

bool prepare_environment()
{
    fuzz_support::enter_empty_directory();
    std::filesystem::create_directories("data");
    return true;
}

// One NaN or infinite coordinate is enough to reject the point.
bool finite(glm::dvec3 const &point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = prepare_environment();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    {
        // The inner block closes the stream, so the whole definition is written before the
        // registry looks for it.
        std::ofstream output("data/fuzz.txt", std::ios::binary | std::ios::trunc);
        output.write(reinterpret_cast<char const *>(data), static_cast<std::streamsize>(size));
    }
    // The same file name gets new content on every run, so lookups remembered from an earlier
    // input must not be reused.
    clear_file_resolver_cache();
    auto &settings = global_settings();
    settings = sim_settings{};
    settings.debuglog = 0;
    settings.cosmetic_random_engine.seed(7u);
    settings.camera.position = glm::dvec3(0.0, 0.0, 10.0);

    auto &registry = simulation::particle_registry;
    registry.clear();
    // Attaching is tried only once the definition is found. Both must succeed for every input,
    // even an empty or malformed one.
    if (registry.find_definition("fuzz") == nullptr || !registry.attach("fuzz", glm::dvec3(0.0, 5.0, 0.0))) {
        std::abort(); // the file is there: it must be found
    }
    // Each update advances 0.02 s, so the 50 frames cover one second of simulated time.
    timer_set_delta_override(0.02);
    // Read after the settings were reset, so it follows the default fidelity; a fidelity of 1
    // would give a limit of 500 particles.
    auto const limit = static_cast<std::uint64_t>(500.f * settings.gfx_smoke_fidelity);
    for (int frame = 0; frame < 50; ++frame) {
        registry.update();
        for (auto const &source : registry.sources()) {
            // Two bounds hold after every update: the live particles stay within the source's own
            // maximum, and that maximum stays within the fidelity limit, whatever the definition
            // asks for.
            if (source.particles.size() > source.max_particles || source.max_particles > limit) {
                std::abort();
            }
            for (auto const &particle : source.particles) {
                if (!finite(particle.position)) {
                    std::abort();
                }
            }
        }
    }
    registry.clear();
    return 0;
}
