// The cab's per-frame update of a cab that defines every member gauge and keyword lamp, against a
// bare loop that turns the same gauges' sub-models and writes the same lamps' visibility.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"
#include "bench/track_line.h"

namespace {

// The fixture's timer override and the cab's Update both take this step, so the clock and the cab
// agree on the length of a frame.
constexpr double frame = 0.02; // s
constexpr char const *fixture_vehicles = "tests/cab/fixtures/dynamic/cab";

// Every keyword of a member gauge and of a keyword lamp, from the cab's one member list.
struct keyword_lists {
    std::vector<std::string> gauges; // with their colon
    std::vector<std::string> lamps;
};

// Each macro turns one kind of entry of the member list into calls that fill the two lists, so the
// macros have to stand before the include that expands them. The order of the entries carries
// through to the written model, the definition and the baseline's parts.
keyword_lists member_keywords()
{
    keyword_lists lists;
    auto add = [](std::vector<std::string> &list, std::string const &keyword) {
        // A member with an empty keyword adds nothing, as submodel_name needs at least one
        // character to remove.
        if (!keyword.empty()) {
            list.push_back(keyword);
        }
    };
    auto add_run = [](std::vector<std::string> &list, int count, int first, std::string const &prefix,
                      std::string const &suffix) {
        // The numbers run from first to first + count - 1: count 3 and first 1 give prefix1suffix,
        // prefix2suffix and prefix3suffix.
        for (int i = 0; i < count; ++i) {
            list.push_back(prefix + std::to_string(first + i) + suffix);
        }
    };
#define ZQ_CAB_GAUGE(member, keyword, table) add(lists.gauges, keyword);
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table) \
    add_run(lists.gauges, count, first, prefix, suffix);
#define ZQ_CAB_LAMP(member, keyword) add(lists.lamps, keyword);
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix) add_run(lists.lamps, count, first, prefix, suffix);
#include "cab/cab_members.def"
    // the analog clock below sets up the seconds hand with the other two
    std::erase(lists.gauges, std::string("clock_seconds:"));
    lists.lamps.push_back("i-instrumentlight:");
    return lists;
}

// A keyword as a sub-model name: no colon, '-' as '_'.
std::string submodel_name(std::string keyword)
{
    // The last character goes whatever it is, so the keyword must be non-empty and end in its
    // colon: "i-instrumentlight:" becomes "i_instrumentlight".
    keyword.pop_back();
    for (auto &c : keyword) {
        if (c == '-') {
            c = '_';
        }
    }
    return keyword;
}

// One small triangle per sub-model, each its own top-level node.
void write_block(std::ostream &out, std::string const &name, int index)
{
    // The blocks fill a grid of 40 columns with a 0.01 pitch, twice the triangle's 0.005 edge, so
    // neighbours do not overlap. Index 85 lands in column 5 of row 2, at x 0.05 and z 2.02.
    double const x = 0.01 * (index % 40);
    double const z = 2.0 + 0.01 * (index / 40);
    out << "parent: none\ntype: mesh\nname: " << name
        << "\nanim: false\nambient: 200 200 200\ndiffuse: 200 200 200\nspecular: 0 0 0\nselfillum: false\n"
           "wire: false\nwirewidth: 1\nopacity: 100\nmap: none\nmaxdistance: 100\nmindistance: 0\ntransform:\n"
           "1 0 0 0\n0 1 0 0\n0 0 1 0\n"
        << x << " 7 " << z << " 1\nnumverts: 3\n1  0 0 0 0 0   0.005 0 0 1 0   0 0 0.005 0 1\n\n";
}

// The project tree: the first directory above the executable that holds the cab fixtures.
std::filesystem::path source_tree()
{
    // The search starts from the executable and not from the working directory, so the benchmark
    // can be started from anywhere. Reaching the root without a match aborts.
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / fixture_vehicles / "cabloco.fiz")) {
            return directory;
        }
    }
    std::abort();
}

// A file that does not open gives an empty string, not an error.
std::string read_text(std::filesystem::path const &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture locomotive as the type "bench_cab", whose cab 1 defines every gauge and lamp on a
// model of its own, written into the vehicle directory.
void write_type(std::filesystem::path const &directory, keyword_lists const &lists)
{
    // Only the parent is made here, since the recursive copy creates the directory itself.
    std::filesystem::create_directories(directory.parent_path());
    std::filesystem::copy(source_tree() / fixture_vehicles, directory, std::filesystem::copy_options::recursive);
    std::ofstream(directory / "bench_cab.fiz", std::ios::binary) << read_text(directory / "cabloco.fiz");
    auto appearance = read_text(directory / "cabloco.mmd");
    // Everything from the marker on is cut, so that the cab section written below takes its place.
    // If the marker is absent, find returns npos and erase throws.
    appearance.erase(appearance.find("internaldata:"));
    std::ofstream model(directory / "bench_cab.t3d");
    std::ofstream definition(directory / "bench_cab.mmd");
    definition << appearance << "internaldata:\ncab1definition:\n-1 1.9 6 1 1.9 7.5\ncab1model: bench_cab.t3d\n";
    // The index runs on through gauges, clock hands and lamps, so no two blocks share a place in
    // the grid.
    int index = 0;
    for (auto const &keyword : lists.gauges) {
        auto const name = submodel_name(keyword);
        write_block(model, name, index++);
        definition << keyword << ' ' << name << " rot 0.01 0 0\n";
    }
    // The hands get no line of their own in the definition, only the one clock entry after the
    // loop. The fixture looks them up by these same names.
    for (char const *hand : {"ClockShand", "ClockMhand", "ClockHhand"}) {
        write_block(model, hand, index++);
    }
    definition << "clock: analog\n";
    for (auto const &keyword : lists.lamps) {
        auto const name = submodel_name(keyword);
        // A lamp takes two sub-models, while its definition line gives just the common stem
        // without "_on" or "_off".
        write_block(model, name + "_on", index++);
        write_block(model, name + "_off", index++);
        definition << keyword << ' ' << name << '\n';
    }
}

// It stays empty until the fixture is built, which tells main whether there is anything to remove.
std::filesystem::path written_directory; // removed when the run ends
struct bench_cab;
bench_cab *made_world = nullptr; // the cab goes before its vehicle, the vehicle before the track

// The part pointers are borrowed from the vehicle's cab model and own nothing, so they must not be
// used once the vehicle is gone.
struct bench_cab {
    bench_track::network track;
    std::unique_ptr<TDynamicObject> vehicle;
    std::unique_ptr<TDriverCab> cab;
    std::vector<TSubModel *> gauge_parts;
    std::vector<TSubModel *> lamp_parts;
};

// The cab's sub-models the definition names, in the cab model; aborts when one is missing.
std::vector<TSubModel *> parts_of(TModel3d &model, std::vector<std::string> const &names)
{
    std::vector<TSubModel *> parts;
    for (auto const &name : names) {
        auto *part = model.FindSubModel(name);
        if (part == nullptr) {
            std::abort();
        }
        parts.push_back(part);
    }
    return parts;
}

// The world is built once, on the first call, and both rows share it. The order of the steps
// matters: the files and the working directory come before the vehicle that loads them, the bound
// track before the vehicle placed on it, and the vehicle before its cab.
bench_cab &fixture()
{
    static bench_cab *made = [] {
        // The process id keeps runs that overlap in time from writing into each other's directory.
        written_directory = std::filesystem::temp_directory_path() / ("zq_bench_cab_" + std::to_string(::getpid()));
        auto const lists = member_keywords();
        write_type(written_directory / "dynamic/cab", lists);
        std::filesystem::current_path(written_directory);
        // The working directory has just changed, so file lookups remembered from the old one must
        // not be reused.
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.soundenabled = false;
        global_renderer() = std::make_unique<null_renderer>();
        timer_set_delta_override(frame);
        // One update after the override lets the timer take up the fixed step before anything is
        // loaded.
        timer_update(false);

        auto *world = made_world = new bench_cab;
        world->track.add("line", "normal " + bench_track::body_head +
                                     bench_track::path_text({0.0, 0.0, 0.0}, {}, {}, {0.0, 0.0, 1000.0}, 0.0));
        world->track.bind();
        world->vehicle = std::make_unique<TDynamicObject>();
        auto &vehicle = *world->vehicle;
        vehicle.Name = "bench_cab";
        // The vehicle is placed at 500 on a track 1000 long, away from both ends. The negated
        // comparison also rejects a NaN result, which "<= 0.0" would let through.
        if (!(vehicle.Init("bench_cab", "cab", "none", "bench_cab", simulation::track_registry.find("line"), 500.0, "1",
                           0.0, "", 0.f, "", false, "") > 0.0)) {
            std::abort();
        }
        vehicle.Physics->Battery = true;
        world->cab = std::make_unique<TDriverCab>();
        // The model is checked here because it is dereferenced below to find the parts.
        if (!world->cab->Init(&vehicle, true) || vehicle.CabModel == nullptr) {
            std::abort();
        }
        std::vector<std::string> gauge_names;
        // The names go through the same function that wrote the model, so the lookup matches it.
        // Any mismatch aborts in parts_of.
        for (auto const &keyword : lists.gauges) {
            gauge_names.push_back(submodel_name(keyword));
        }
        gauge_names.insert(gauge_names.end(), {"ClockShand", "ClockMhand", "ClockHhand"});
        std::vector<std::string> lamp_names;
        for (auto const &keyword : lists.lamps) {
            // Only the lit half of each lamp is collected, so the baseline writes one visibility
            // flag per lamp.
            lamp_names.push_back(submodel_name(keyword) + "_on");
        }
        world->gauge_parts = parts_of(*vehicle.CabModel, gauge_names);
        world->lamp_parts = parts_of(*vehicle.CabModel, lamp_names);
        return world;
    }();
    return *made;
}

// Zero means the baseline has not run, for example because a filter left it out; the update's row
// then reports no ratio.
double baseline_seconds = 0.0; // per iteration, from the baseline row

void cab_update_baseline(benchmark::State &state)
{
    auto &world = fixture();
    glm::vec3 const axis{0.f, 1.f, 0.f};
    float angle = 0.f;
    int visible = 0;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        // The angle and the flag change on every pass, so each iteration writes new values and not
        // a repeat of the last ones.
        angle += 0.5f;
        visible ^= 1;
        for (auto *part : world.gauge_parts) {
            part->SetAxisRotation(axis, angle);
        }
        for (auto *part : world.lamp_parts) {
            part->visible = visible;
        }
        // The compiler has to assume that memory is read here, so it cannot drop stores that the
        // next pass overwrites.
        benchmark::ClobberMemory();
    }
    baseline_seconds = bench::seconds_per_iteration(start, state);
    state.counters["gauges"] = static_cast<double>(world.gauge_parts.size());
    state.counters["lamps"] = static_cast<double>(world.lamp_parts.size());
}

void cab_update(benchmark::State &state)
{
    auto &world = fixture();
    // The clock starts after the fixture call, which keeps the loading out of the measured time.
    auto const start = bench::clock::now();
    for (auto _ : state) {
        world.cab->Update(frame);
        benchmark::ClobberMemory();
    }
    double const seconds = bench::seconds_per_iteration(start, state);
    if (baseline_seconds > 0.0) {
        state.counters["update_over_baseline"] = seconds / baseline_seconds;
    }
}

} // namespace

// the baseline first: the update's row divides by its time
BENCHMARK(cab_update_baseline)->Name("cab_update_baseline");
BENCHMARK(cab_update)->Name("cab_update");

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pointer is null when no selected row built the fixture. Otherwise the cab and the
    // vehicle are released by hand, in that order, before the track goes with the rest of the
    // world.
    if (made_world != nullptr) {
        made_world->cab.reset();
        made_world->vehicle.reset();
        delete made_world;
    }
    if (!written_directory.empty()) {
        // The process leaves the directory before deleting it, and errors are swallowed so that a
        // failed clean-up does not change the exit code.
        std::error_code ignored;
        std::filesystem::current_path(written_directory.parent_path(), ignored);
        std::filesystem::remove_all(written_directory, ignored);
    }
    return 0;
}
