// The engine run of one lockstep peer: the real start-up and frames, a script of posted commands,
// checksums and world dumps at fixed server frames, and the server's hold at its bound.
#include "peer_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "application/application.h"
#include "application/main_loop.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "network/coordinator.h"
#include "network/server_group.h"
#include "peer_observers.h"
#include "peer_state.h"
#include "tests/support/driving_e2e_support.h"

namespace netpeer {

namespace {

using clock = std::chrono::steady_clock;
// Counted from the entry of run_peer, so start-up and content preparation use up part of it.
constexpr auto own_deadline = std::chrono::seconds(180);
constexpr auto hold_limit = std::chrono::seconds(60);
constexpr int exit_deadline = 3;

// One line of the script; offset 0 is the first frame that has a player cab.
struct scripted_command {
    long offset;
    command_id command;
    int action;
    double param1;
    double param2;
};

// A line reads as offset, command name, action and up to two parameters. Blank lines, lines
// starting with '#' and lines whose first three words do not parse are skipped without a message.
std::vector<scripted_command> read_script(std::string const &file) {
    std::vector<scripted_command> script;
    std::ifstream input(file);
    std::string line;
    while (std::getline(input, line)) {
        std::istringstream words(line);
        long offset = 0;
        std::string name;
        int action = 1;
        double param1 = 0.0, param2 = 0.0;
        if (line.empty() || line[0] == '#' || !(words >> offset >> name >> action)) {
            continue;
        }
        // The parameters are optional: a line ending in "1 0.5" after its name gives action 1,
        // param1 0.5 and param2 0.0.
        words >> param1 >> param2;
        script.push_back({offset, find_command_id(name), action, param1, param2});
    }
    return script;
}

// Scans the whole script each time, so the file need not be sorted; entries with the same offset
// are posted in file order. An entry with a negative command id is passed over.
void post_scripted(std::vector<scripted_command> const &script, long frame) {
    for (auto const &entry : script) {
        if (entry.offset == frame && entry.command >= 0) {
            glm::vec3 origin{0.f};
            global_command_bus().post(entry.command, entry.param1, entry.param2, entry.action, 0, origin);
        }
    }
}

// Shared by both decorators. The file names are relative, so it relies on run_peer having changed
// the working directory first.
void report_frame(std::uint64_t frame) {
    if (frame % 50 == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "%llu %016llx\n", static_cast<unsigned long long>(frame),
                      static_cast<unsigned long long>(state_checksum()));
        // Opened, appended and closed for each line, so the lines already written stay readable
        // while the run goes on. Nothing truncates the file here.
        std::ofstream("checksums.txt", std::ios::app) << line;
    }
    if (frame == 300 || frame == 600 || frame == 900) {
        std::ofstream("world_" + std::to_string(frame) + ".txt", std::ios::binary) << world_text();
    }
}

// The peers' shared lines (no picture, no sound, a steady frame rate), then the case's.
std::string profile_of(std::vector<std::string> const &lines) {
    auto text = test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "data" / "peer_profile.ini");
    for (auto const &line : lines) {
        text += line + "\n";
    }
    return text;
}

// The server stops stepping and only serves the recording until told to stop.
void hold(network::coordinator &network, clock::time_point deadline) {
    // The hold ends at whichever limit comes first, so it cannot stretch the run past its own
    // deadline.
    auto const until = std::min(deadline, clock::now() + hold_limit);
    while (!std::filesystem::exists("stop") && clock::now() < until) {
        // No simulation step runs here, so the connections are served only by this call.
        network.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// The order of the first steps matters: the content is prepared while a relative directory still
// resolves from the caller's place, and the script is opened after the change, so a relative
// script path is looked up inside the run directory. Returns 0 for a normal end, 1 when start-up
// fails or there is no network, and 3 past the deadline.
int run_peer(run_options const &options) {
    auto const deadline = clock::now() + own_deadline;
    std::filesystem::create_directories(options.directory);
    test_support::prepare_content(options.directory, profile_of(options.lines));
    std::filesystem::current_path(options.directory);
    auto const script = read_script(options.script);

    std::vector<std::string> arguments{"zq41_netpeer"};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    // Holds pointers into the strings of arguments, which must not change from here until start_up
    // returns.
    std::vector<char const *> argv;
    for (auto const &argument : arguments) {
        argv.push_back(argument.c_str());
    }
    auto &application = global_application();
    if (application.start_up(static_cast<int>(argv.size()), argv.data()) != 0) {
        return 1;
    }
    auto *network = application.network();
    if (network == nullptr) {
        return 1;
    }
    std::unique_ptr<counting_server> server;
    std::unique_ptr<counting_client> client;
    if (auto *real = network->server_side()) {
        server = std::make_unique<counting_server>(*real, report_frame);
        std::ofstream("port.txt") << real->bound_ports().at(0) << "\n";
    }
    if (auto *real = network->client_side()) {
        client = std::make_unique<counting_client>(*real, options.bound, report_frame);
    }
    // The runner gets the decorators in place of the parts passed in, with null for a side this
    // peer lacks. It is declared after them, so it is destroyed before them.
    main_loop_runner runner(application, [&server, &client](network_parts) {
        return network_parts{server.get(), client.get()};
    });

    // Stays -1 until a player cab is seen; the first such frame becomes 0, and the count then goes
    // on even if the cab pointer is null again.
    long script_frame = -1;
    auto status = 0;
    while (true) {
        if (clock::now() >= deadline) {
            status = exit_deadline;
            break;
        }
        if (!runner.step()) {
            break;
        }
        if (script_frame >= 0 || simulation::player_cab != nullptr) {
            post_scripted(script, ++script_frame);
        }
        if (server && server->frames >= options.bound) {
            hold(*network, deadline);
            break;
        }
        if (client && client->frames >= options.bound) {
            // No further pass will ask for a frame, so the report of the last one, already
            // stepped, has to be released by hand.
            client->report_pending();
            break;
        }
    }
    // Checked again because the last step or the hold may have run past the deadline after the
    // check at the top of the loop.
    if (clock::now() >= deadline) {
        status = exit_deadline;
    }
    application.shut_down();
    return status;
}

} // namespace netpeer
