// The main loop in steps: the production frame host and its frame loop, one displayed frame at a time.
#pragma once

#include <functional>
#include <memory>

class sim_application;
class frame_loop;
class frame_host;

namespace network {
class server_group;
class client;
} // namespace network

// The two lockstep parts the exchange asks for in every pass.
struct network_parts {
    network::server_group *server = nullptr;
    network::client *client = nullptr;
};
// Lets a test put observers in front of the real parts; production has none.
using network_parts_wrapper = std::function<network_parts(network_parts)>;

// What sim_application::main_loop runs; tests drive the same frames one by one.
class main_loop_runner {
public:
    explicit main_loop_runner(sim_application &application, network_parts_wrapper wrapper = {});
    ~main_loop_runner();
    main_loop_runner(main_loop_runner const &) = delete;
    main_loop_runner &operator=(main_loop_runner const &) = delete;

    // False when window 0 is closed (or missing) before the first frame: the loop never starts.
    bool can_start();
    // One displayed frame while a mode is on the stack; false once the loop ends.
    bool step();

private:
    std::unique_ptr<frame_host> host_;
    std::unique_ptr<frame_loop> loop_;
};
