// End to end: a motion platform that refuses the connection is reported and the drive goes on.
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include "tests/support/driving_e2e_support.h"
#include "tests/support/loopback_socket.h"

namespace {

using driving_e2e_telemetry = test_support::driving_e2e_fixture;

TEST_F(driving_e2e_telemetry, refused_tcp_platform_is_reported_and_driving_runs_on)
{
    test_support::loopback_socket port(SOCK_STREAM); // bound, never listening: a connection is refused
    std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
        << "\nmotiontelemetry tcp 127.0.0.1 " << port.port() << " 0.1 yes no no 1\n";
    start({"-s", "demo.scn", "-v", "ghostview"});
    run_until([] { return false; }, 20);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(driving_on_top());
    auto const reported = errors();
    EXPECT_NE(std::find(reported.begin(), reported.end(), "motiontelemetry: failed to connect socket"),
              reported.end());
}

} // namespace
