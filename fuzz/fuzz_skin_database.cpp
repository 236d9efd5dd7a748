// Fuzz target of the skin database: one "textures.txt" read as "dynamic/a/b/textures.txt", then the picker's search over every skin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_environment.h"
#include "launcher/skin_database.h"

namespace {

constexpr std::size_t input_limit = 64u << 10;

// Checks the links in both directions: the map key matches the vehicle's own path, each skin leads
// back to the vehicle that lists it, and the skin's group counts that vehicle as a member. An
// expired owner locks to null and so fails the comparison too.
void check_owners(ui::skin_database const &database)
{
    for (auto const &[path, vehicle] : database.vehicles) {
        if (vehicle->path != path) {
            std::abort();
        }
        for (auto const &skin : vehicle->skins) {
            if (skin->vehicle.lock() != vehicle || !database.group_members.at(skin->group).contains(vehicle)) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    ui::skin_database database;
    database.read_text(std::string(reinterpret_cast<char const *>(data), size), "a/b");
    check_owners(database);
    // Each search is parsed once and then applied to every skin. The answers are dropped, since
    // the calls only have to complete on whatever names the input produced.
    for (auto const *search : {"<2010", "!a |b", ">x"}) {
        auto const terms = ui::parse_search(search);
        for (auto const &[path, vehicle] : database.vehicles) {
            for (auto const &skin : vehicle->skins) {
                (void)ui::search_removes(*skin, terms);
            }
        }
    }
    return 0;
}
