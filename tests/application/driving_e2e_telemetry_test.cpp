// End to end: a motion platform that refuses the connection is reported and the drive goes on.
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/application/driving_e2e_support.h"

namespace {

using driving_e2e_telemetry = test_support::driving_e2e_fixture;

// A loopback TCP port that is bound but never listens: a connection is refused.
class refusing_port {
public:
    refusing_port()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(descriptor_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(descriptor_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~refusing_port() { ::close(descriptor_); }
    std::string text() const { return std::to_string(port_); }

private:
    int descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int port_ = 0;
};

TEST_F(driving_e2e_telemetry, refused_tcp_platform_is_reported_and_driving_runs_on)
{
    refusing_port port;
    std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
        << "\nmotiontelemetry tcp 127.0.0.1 " << port.text() << " 0.1 yes no no 1\n";
    start({"-s", "demo.scn", "-v", "ghostview"});
    run_until([] { return false; }, 20);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(driving_on_top());
    auto const reported = errors();
    EXPECT_NE(std::find(reported.begin(), reported.end(), "motiontelemetry: failed to connect socket"),
              reported.end());
}

} // namespace
