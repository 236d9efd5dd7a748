// Fuzz target of the scenario scan: one scenario file scanned, every trainset written and read back with the same vehicles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "fuzz/fuzz_environment.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher/trainset_writer.h"

namespace {

// The input is saved as a scenario and scanned against a small skin database that is built once
// and shared by all inputs. Each trainset found is written to text on its own, and that text is
// parsed into a second list over the same database, so skins and vehicles can be compared by
// pointer. Values that writing changes are put through the same conversion before they are
// compared.
constexpr std::size_t input_limit = 64u << 10;

ui::skin_database const &fixture_database()
{
    // Built on the first call, which also changes the working directory; the entry point therefore
    // asks for it before writing the scenario. The skin list must be on disk before load() runs.
    static ui::skin_database const database = [] {
        fuzz_support::enter_empty_directory();
        std::filesystem::create_directories("dynamic/cars");
        std::filesystem::create_directories("scenery");
        std::ofstream("dynamic/cars/textures.txt", std::ios::binary)
            << "!x=e,e\nred.dds=loco,g\nblue=loco,g // 1,Blue,PKX,d,1.2.2000\n";
        ui::skin_database loaded;
        loaded.load();
        return loaded;
    }();
    return database;
}

using fuzz_support::require;

void compare(ui::dynamic_desc const &original, ui::dynamic_desc const &read)
{
    require(read.name == ui::scenery_token(original.name));
    require(read.vehicle == original.skin->vehicle.lock());
    require(read.skin == original.skin);
    // The text holds the number with 6 decimals, so 0.12345678 is expected back as 0.123457. NaN
    // never equals itself and is matched separately.
    auto const value = token_to_float(to_string_fixed(original.value, 6));
    require(read.value == value || (std::isnan(read.value) && std::isnan(value)));
    require(read.occupancy == ui::scenery_token(original.occupancy));
    require(read.coupling == original.coupling);
    require(read.parameters == (original.parameters.empty() ? "" : ui::scenery_token(original.parameters)));
    require(read.load_count == original.load_count);
    // Without a load the type is not kept: a count of 0 reads back as "none", whatever the
    // original said.
    require(read.load_type == (original.load_count != 0 ? ui::scenery_token(original.load_type) : "none"));
    require(read.destination == (original.destination.empty() ? "" : ui::scenery_token(original.destination)));
}

void check_round_trip(ui::skin_database const &database, ui::trainset_desc const &trainset, std::string const &text)
{
    ui::scenery_list readback{database};
    cParser parser(text, cParser::source_kind::text);
    require(parser.take_string() == "trainset");
    readback.read_trainset(parser);
    auto const &read = readback.scenarios.at(0).trainsets.at(0).vehicles;
    std::size_t at = 0;
    for (auto const &vehicle : trainset.vehicles) {
        // Skipped vehicles are not in the text, so at stays put. Of three vehicles with the second
        // unwritable, the third is compared with read[1] and at ends at 2.
        if (!ui::writable_vehicle(vehicle)) {
            continue;
        }
        require(at < read.size());
        compare(vehicle, read[at++]);
    }
    require(at == read.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    auto const &database = fixture_database();
    if (size > input_limit) {
        return 0;
    }
    std::ofstream("scenery/fuzz.scn", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const *>(data), static_cast<std::streamsize>(size));
    ui::scenery_list scenarios{database};
    scenarios.read_scenario("fuzz.scn");
    for (auto const &trainset : scenarios.scenarios.at(0).trainsets) {
        // A new table for each trainset, so begin() is that trainset's own text; an empty table
        // means nothing was written to check.
        std::unordered_map<int, std::string> table;
        ui::write_trainset(trainset, table);
        if (!table.empty()) {
            check_round_trip(database, trainset, table.begin()->second);
        }
    }
    return 0;
}
