// The launcher's start-up scans over a generated data tree: the scenario scan against a bare token
// pass plus a raw comment pass over the same files, and the skin database against a bare walk that
// reads every "textures.txt".
//
// 2,000 scenarios of about 12 KB (the five comment kinds, three trainsets of six vehicles, filler
// nodes; every tenth includes one of five shared 200 KB files), 20 files the scan skips, and 400
// vehicle directories with a type line and six commented skin lines. Each row's "vs_baseline"
// counter is the median of its passes over the median of baseline passes run between them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "launcher/directory_walk.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "platform/mapped_file.h"

namespace {

// Writes a reproducible data tree, then times the launcher's scans over it beside simpler passes
// that read the same files. The first call to tree() generates the files and makes their directory
// the working one, so the relative paths used later resolve there. loaded_database() calls tree()
// before loading, and scan_directory hands that database to each scenery_list it builds. The two
// scan rows run one baseline pass per iteration with the row's timer paused and divide the medians
// at the end, while the two baseline rows time those passes alone.
constexpr int scenario_count = 2000;
constexpr int skipped_count = 10; // of each kind
constexpr int vehicle_types = 400;
constexpr int skins_per_type = 6;
constexpr int trainsets_per_scenario = 3;
constexpr int vehicles_per_trainset = 6;
constexpr int filler_nodes = 400;
constexpr int shared_includes = 5;
// This is 204,800 bytes and a lower bound: include_text stops at the first whole node that reaches
// it, so a file may be a little longer.
constexpr std::size_t include_bytes = 200u << 10;
constexpr char delimiters[] = "\n\r\t ;";

std::string filler_node(int index)
{
    char line[96];
    // Even indices give tracks and odd ones models. Index 100 gives "node -1 0 t100 track normal 3
    // endtrack", since 100 % 97 is 3.
    if (index % 2 == 0) {
        std::snprintf(line, sizeof line, "node -1 0 t%d track normal %d endtrack\n", index, index % 97);
    } else {
        std::snprintf(line, sizeof line, "node 9 0 m%d model %d 0 %d 0 a.t3d none endmodel\n", index, index, index % 7);
    }
    return line;
}

std::string vehicle_name(int index)
{
    std::string name = "v";
    name += std::to_string(index);
    return name;
}

std::string include_text(int index)
{
    std::string text = "// shared part " + std::to_string(index) + "\n";
    for (int i = 0; text.size() < include_bytes; ++i) {
        text += filler_node(i);
    }
    return text;
}

std::string scenario_text(int index)
{
    std::string text = "//$n Scenario " + std::to_string(index) + "\n//$d A generated line.\n//$d Second line.\n" +
                       "//$i s" + std::to_string(index) + ".png\n//$f en https://a.example/s" +
                       std::to_string(index) + " Notes\n";
    // Scenario 70 includes shared2.inc, as 70 / 10 % 5 is 2. Of the 2000 scenarios 200 have an
    // include, so each shared file is named by 40 of them.
    if (index % 10 == 0) {
        text += "include inc/shared" + std::to_string(index / 10 % shared_includes) + ".inc end\n";
    }
    // Half of the filler goes before the trainsets and half after, so a reader has to go through
    // the whole file to find them and reach its end.
    for (int i = 0; i < filler_nodes / 2; ++i) {
        text += filler_node(i);
    }
    for (int t = 0; t < trainsets_per_scenario; ++t) {
        text += "trainset tr" + std::to_string(t) + " t1 0 0\n//$o Train " + std::to_string(t) + "\n";
        for (int v = 0; v < vehicles_per_trainset; ++v) {
            // The modulo keeps the type among the 400 directories that are written, which the
            // resolved-skin check in scan_directory relies on. Scenario 100, trainset 2, vehicle 5
            // gives 700 + 6 + 5 = 711, so type v311. The skin number is v itself, so
            // vehicles_per_trainset must not exceed skins_per_type.
            auto const type = vehicle_name((index * 7 + t * 3 + v) % vehicle_types);
            text += "node -1 0 n" + std::to_string(t) + "_" + std::to_string(v) + " dynamic " + type + " skin" +
                    std::to_string(v) + ".dds " + type + " -1 nobody 3 0 enddynamic\n";
        }
        text += "endtrainset\n";
    }
    // Counting on from the first half keeps the filler node names distinct within one scenario.
    for (int i = filler_nodes / 2; i < filler_nodes; ++i) {
        text += filler_node(i);
    }
    return text;
}

std::string type_text(int index)
{
    auto const name = vehicle_name(index);
    // Type 57 starts with "!v57=e,v57"; its skin lines then carry group g7, from 57 % 50, and
    // dates from 1.2.2010 to 1.2.2015.
    std::string text = "!" + name + "=e," + name + "\n";
    for (int s = 0; s < skins_per_type; ++s) {
        text += "skin" + std::to_string(s) + ".dds=" + name + ",g" + std::to_string(index % 50) + ",th" +
                std::to_string(s) + " // 1,Skin " + std::to_string(s) + ",PKX,Depot_" + std::to_string(index) +
                ",1.2.20" + std::to_string(10 + s) + ",Works,Author,Photo\n";
    }
    return text;
}

void write_file(std::filesystem::path const &path, std::string const &text)
{
    // Existing directories are no error here, so files that share a parent can be written one
    // after the other. The temporary stream closes at the end of its statement, which puts the
    // text on disk before the next step.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string_view bytes_of(platform::mapped_file const &file)
{
    // The view copies nothing, so it must not be used once the mapping behind it is gone.
    auto const bytes = file.bytes();
    return {reinterpret_cast<char const *>(bytes.data()), bytes.size()};
}

// The generated tree, entered as the working directory and removed at exit.
struct generated_tree {
    std::filesystem::path directory;
    std::vector<std::string> kept; // scenario names the scan reads
    std::int64_t scenario_bytes = 0; // with the included files
    std::int64_t database_bytes = 0;

    generated_tree()
    {
        global_settings().debuglog = 0;
        // mkdtemp replaces the six X characters in place, so the path is held in a writable string
        // and stored in directory only after the call.
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
            std::abort();
        }
        directory = pattern;
        // Lookups are relative to the working directory, which has just changed, so results cached
        // earlier must not be reused.
        clear_file_resolver_cache();
        for (int i = 0; i < shared_includes; ++i) {
            write_file("scenery/inc/shared" + std::to_string(i) + ".inc", include_text(i));
        }
        for (int i = 0; i < scenario_count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "s%04d.scn", i);
            auto const text = scenario_text(i);
            write_file(std::filesystem::path("scenery") / name, text);
            kept.push_back(name);
            // An include is counted once for each scenario that names it, not once per file on
            // disk: 200 times 204,800 bytes on top of the scenarios' own text.
            scenario_bytes += static_cast<std::int64_t>(text.size() + (i % 10 == 0 ? include_bytes : 0));
        }
        // These names stay out of kept, so the baseline does not read them either. A scan that
        // took one in would exceed scenario_count and fail the check.
        for (int i = 0; i < skipped_count; ++i) {
            write_file("scenery/$skip" + std::to_string(i) + ".scn", scenario_text(i));
            write_file("scenery/upper" + std::to_string(i) + ".SCN", scenario_text(i));
        }
        for (int i = 0; i < vehicle_types; ++i) {
            auto const text = type_text(i);
            write_file("dynamic/v" + std::to_string(i) + "/textures.txt", text);
            database_bytes += static_cast<std::int64_t>(text.size());
        }
    }
    ~generated_tree()
    {
        // The error_code overloads keep a failed clean-up from throwing out of the destructor. The
        // process leaves the directory before removing it.
        std::error_code ignored;
        std::filesystem::current_path(directory.parent_path(), ignored);
        std::filesystem::remove_all(directory, ignored);
    }
};

generated_tree const &tree()
{
    // Built on the first call from whichever row runs first, then shared by the rest and destroyed
    // at normal exit.
    static generated_tree const instance;
    return instance;
}

ui::skin_database const &loaded_database()
{
    static ui::skin_database const database = [] {
        // The tree must exist and be the working directory before load() runs. As its construction
        // also finishes first, it is destroyed after the database.
        tree();
        ui::skin_database loaded;
        loaded.load();
        return loaded;
    }();
    return database;
}

// Reads each kept scenario twice, once as tokens through the parser and once as raw lines looking
// for "//$". The returned count gives the work a result that the caller keeps from being optimised
// away.
std::int64_t baseline_scan_pass()
{
    std::int64_t work = 0;
    std::string token;
    for (auto const &name : tree().kept) {
        cParser parser(name, cParser::source_kind::file, "scenery/");
        while (parser.fetch_tokens(1, true, delimiters)) {
            parser.pop_string(token);
            ++work;
        }
        platform::mapped_file file;
        file.open("scenery/" + name);
        auto rest = bytes_of(file);
        while (!rest.empty()) {
            auto const end = rest.find('\n');
            // On a last line without a newline, end is npos: substr then takes the whole remainder
            // and the next statement empties rest, which ends the loop.
            work += rest.substr(0, end).starts_with("//$") ? 1 : 0;
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
    }
    return work;
}

std::int64_t baseline_database_pass()
{
    std::int64_t lines = 0;
    ui::walk_directory_tree(
        "dynamic",
        [&lines](std::filesystem::path const &file, std::filesystem::path const &) {
            if (file.filename() != "textures.txt") {
                return;
            }
            platform::mapped_file input;
            input.open(file.string());
            // Counting newlines touches every byte of the file; opening the mapping alone would
            // leave its pages unread.
            for (char const c : bytes_of(input)) {
                lines += c == '\n' ? 1 : 0;
            }
        },
        "");
    return lines;
}

// Seconds of one baseline pass, timed between the row's own passes so that both see the same machine load.
template <typename Pass>
double baseline_seconds(Pass pass)
{
    auto const start = bench::clock::now();
    benchmark::DoNotOptimize(pass());
    return bench::seconds_since(start);
}

void scan_baseline(benchmark::State &state)
{
    // Fetched before the loop, so that generating the files is not part of the measured time.
    auto const &generated = tree();
    for (auto _ : state) {
        benchmark::DoNotOptimize(baseline_scan_pass());
    }
    state.SetBytesProcessed(state.iterations() * generated.scenario_bytes);
}

void scan_directory(benchmark::State &state)
{
    // Loading the database here keeps its cost out of the scan's time.
    auto const &database = loaded_database();
    std::vector<double> scans;
    std::vector<double> baselines;
    for (auto _ : state) {
        auto const start = bench::clock::now();
        ui::scenery_list scenarios{database};
        scenarios.scan_directory();
        // The sample is taken before the timer is paused, so the checks and the baseline below are
        // in neither figure.
        scans.push_back(bench::seconds_since(start));
        state.PauseTiming();
        std::size_t trainsets = 0;
        std::size_t resolved = 0;
        for (auto const &scenery : scenarios.scenarios) {
            trainsets += scenery.trainsets.size();
            for (auto const &trainset : scenery.trainsets) {
                for (auto const &vehicle : trainset.vehicles) {
                    resolved += vehicle.skin != nullptr ? 1 : 0;
                }
            }
        }
        // The literals follow from the constants above: 2000 scenarios times 3 trainsets is 6000,
        // times 6 vehicles is 36000. Change them together, or the row ends with an error.
        if (scenarios.scenarios.size() != scenario_count || trainsets != 6000 || resolved != 36000) {
            state.SkipWithError("the scan did not find every scenario, trainset and vehicle");
            return;
        }
        baselines.push_back(baseline_seconds(baseline_scan_pass));
        state.ResumeTiming();
    }
    state.counters["vs_baseline"] = bench::median(scans) / bench::median(baselines);
    state.SetBytesProcessed(state.iterations() * tree().scenario_bytes);
}

void database_baseline(benchmark::State &state)
{
    auto const &generated = tree();
    for (auto _ : state) {
        benchmark::DoNotOptimize(baseline_database_pass());
    }
    state.SetBytesProcessed(state.iterations() * generated.database_bytes);
}

void skin_database_load(benchmark::State &state)
{
    auto const &generated = tree();
    std::vector<double> loads;
    std::vector<double> baselines;
    for (auto _ : state) {
        auto const start = bench::clock::now();
        // A fresh database per iteration makes each load start from nothing.
        ui::skin_database database;
        database.load();
        loads.push_back(bench::seconds_since(start));
        state.PauseTiming();
        // One entry per generated directory is expected, so a load that missed some cannot pass as
        // a fast one.
        if (database.vehicles.size() != vehicle_types) {
            state.SkipWithError("the database lacks vehicles");
            return;
        }
        baselines.push_back(baseline_seconds(baseline_database_pass));
        state.ResumeTiming();
    }
    state.counters["vs_baseline"] = bench::median(loads) / bench::median(baselines);
    state.SetBytesProcessed(state.iterations() * generated.database_bytes);
}

BENCHMARK(scan_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(scan_directory)->Unit(benchmark::kMillisecond);
BENCHMARK(database_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(skin_database_load)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
