// What a screen script may not do: each refused operation raises PermissionError, is reported and changes nothing.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "tests/scripting/python_queue_support.h"
#include "tests/support/loopback_socket.h"

namespace {

using test_support::picture_text;
using test_support::wait_until;

class refused_python : public test_support::python_queue_test {};

// Finds the file of a native standard module by the start of its name, "_bz2.cpython" for "_bz2".
// Gives an empty path if none matches; a missing directory makes the iterator throw.
std::filesystem::path standard_extension(std::string const &module) {
    for (auto const &entry : std::filesystem::directory_iterator("/usr/lib/python3.11/lib-dynload")) {
        if (entry.path().filename().string().starts_with(module + ".cpython")) {
            return entry.path();
        }
    }
    return {};
}

// Every row runs one refused operation and then a plain request on the same target, which shows
// that the refusal left the worker, the screen object and the scratch files as they were.
TEST_F(refused_python, each_refused_operation_raises_is_reported_and_changes_nothing) {
    // Real local sockets give the scripts reachable ports, so a connection or datagram would not
    // fail merely for want of a listener.
    test_support::loopback_socket udp(SOCK_DGRAM);
    test_support::loopback_socket tcp(SOCK_STREAM);
    auto const extension = standard_extension("_bz2");
    ASSERT_FALSE(extension.empty());
    // The last row puts this directory first on sys.path, so its import meets this copy before the
    // library's own. The module is a genuine one; what differs is the place it is loaded from.
    std::filesystem::copy_file(extension, scratch.path() / "python/local" / extension.filename());
    struct row {
        std::string code;
        std::string report; // the start of the reported line
    };
    // Some reports name an earlier step than the code's last call: subprocess is stopped at its
    // import of _posixsubprocess, and both socket rows at the creation of the socket, before
    // connect() or sendto().
    std::vector<row> const rows{
        {"os.system('touch pwned')", "Python Interpreter: refused os.system touch pwned"},
        {"import subprocess\nsubprocess.run(['touch', 'pwned'])", "Python Interpreter: refused import _posixsubprocess"},
        {"open('pwned', 'w')", "Python Interpreter: refused open pwned"},
        {"open('zq41.ini', 'a')", "Python Interpreter: refused open zq41.ini"},
        {"os.open('pwned', os.O_CREAT | os.O_WRONLY)", "Python Interpreter: refused open pwned"},
        {"os.remove('zq41.ini')", "Python Interpreter: refused os.remove zq41.ini"},
        {"os.chdir('/')", "Python Interpreter: refused os.chdir /"},
        {"os.putenv('LD_PRELOAD', 'x')", "Python Interpreter: refused os.putenv LD_PRELOAD"},
        {"import socket\nsocket.socket().connect(('127.0.0.1', " + tcp.port() + "))",
         "Python Interpreter: refused socket.__new__ "},
        {"import socket\nsocket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b'x', ('127.0.0.1', " + udp.port() + "))",
         "Python Interpreter: refused socket.__new__ "},
        {"import socket\nsocket.getaddrinfo('localhost', 80)", "Python Interpreter: refused socket.getaddrinfo localhost"},
        {"import ctypes", "Python Interpreter: refused import _ctypes"},
        {"sys.path.insert(0, os.path.abspath('python/local'))\nimport _bz2", "Python Interpreter: refused import _bz2"},
    };
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    auto const working = std::filesystem::current_path();
    int renders = 0;
    std::size_t tracebacks = 0;
    for (auto const &[code, report] : rows) {
        SCOPED_TRACE(code);
        // Rows can share a report, so the count is taken relative to this one: "refused open
        // pwned" comes from two rows, and the second finds 1 here and expects 2.
        auto const reported = log.count_starting(report);
        ASSERT_TRUE(enqueue(target, "python/local/runner", code));
        ++renders;
        // The report is counted right after this wait without polling, so it has to be in the log
        // before the traceback's line.
        ASSERT_TRUE(wait_until([&] { return log.count_containing("PermissionError: ") == tracebacks + 1; }));
        ++tracebacks;
        EXPECT_EQ(log.count_starting(report), reported + 1);
        // the next request of the screen renders
        ASSERT_TRUE(render(target));
        ++renders;
        // The refused run counts as a render too: the first row gives "renders=2", the thirteenth
        // "renders=26". A screen object created anew would start again from 1.
        EXPECT_EQ(picture_text(*target), "renders=" + std::to_string(renders));
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "pwned"));
        EXPECT_EQ(test_support::read_file(scratch.path() / "zq41.ini"), "python.enabled yes\n");
        EXPECT_EQ(std::filesystem::current_path(), working);
    }
    // The interpreter runs inside this process, so a putenv() that got through would be visible
    // here.
    EXPECT_EQ(std::getenv("LD_PRELOAD"), nullptr);
    char byte = 0;
    // MSG_DONTWAIT makes recv() return -1 at once when no datagram is queued; one that had been
    // sent would give 1.
    EXPECT_EQ(::recv(udp.descriptor(), &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_NE(errors().find("PermissionError: open is not allowed for screen scripts"), std::string::npos);
}

// The counterpart of the refusals: reading and the library's native modules still work, and a
// refusal is an ordinary exception that a script can handle.
TEST_F(refused_python, reading_files_and_catching_the_refusal_work) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    // The picture is the first line of the runner script itself, which proves that the file was
    // really read.
    ASSERT_TRUE(render(target, "text = open(os.path.join(screen.lookup_path, 'runner.py')).readline().strip()"));
    EXPECT_EQ(picture_text(*target), "# A test screen that runs the \"code\" text it is given; its picture is a text (one character a byte,");
    // the standard library's own native modules load
    ASSERT_TRUE(render(target, "import _lzma, json\ntext = json.dumps(_lzma.__name__)"));
    EXPECT_EQ(picture_text(*target), "\"_lzma\"");
    // The script catches the error and sets its text, so a picture is stored and render()
    // succeeds, unlike in the refused rows above.
    ASSERT_TRUE(render(target, "try:\n    os.system('true')\nexcept PermissionError as error:\n    text = str(error)"));
    EXPECT_EQ(picture_text(*target), "os.system is not allowed for screen scripts");
}

} // namespace
