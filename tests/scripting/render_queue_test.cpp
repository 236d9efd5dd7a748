// The Python render queue: start, requests, the worker's renders, stored pictures, errors and stop.
#define PY_SSIZE_T_CLEAN
#include <memory>
#include <string>

#include <Python.h>
#include <glad/gl.h>
#include <gtest/gtest.h>

#include "application/application.h"
#include "scripting/python_render_queue.h"
#include "scripting/python_value_set.h"
#include "tests/scripting/python_queue_support.h"

namespace {

using test_support::picture_text;
using test_support::wait_until;

class render_queue : public test_support::python_queue_test {};

// The second start() reports success without setting up again, hence one log line for two calls.
TEST_F(render_queue, start_logs_once_and_captures_stderr) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(start());
    EXPECT_EQ(log.count("Python Interpreter: setup complete"), 1u);
    auto target = std::make_shared<python_rt>();
    // The script names the type of its own sys.stderr: an in-memory stream, from which the text of
    // a traceback can be fetched.
    ASSERT_TRUE(render(target, "text = type(sys.stderr).__module__ + '.' + type(sys.stderr).__name__"));
    EXPECT_EQ(picture_text(*target), "_io.StringIO");
}

TEST_F(render_queue, a_picture_is_stored_with_its_formats) {
    struct row {
        bool gles;
        int internal_format;
        int format;
        std::vector<std::uint8_t> pixels;
    };
    // Both arrays describe the same 4 x 2 picture: 8 pixels of 3 bytes make 24, of 4 bytes 32.
    std::vector<std::uint8_t> rgb(24);
    std::vector<std::uint8_t> rgba(32);
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Pixel 1 becomes 4, 5, 6 in both arrays, matching the script's bytes 1 to 24; the
            // RGBA one adds an alpha of 255.
            rgb[i * 3 + c] = rgba[i * 4 + c] = static_cast<std::uint8_t>(i * 3 + c + 1);
        }
        rgba[i * 4 + 3] = 255;
    }
    ASSERT_TRUE(start());
    for (auto const &[gles, internal_format, format, pixels] :
         {row{false, GL_SRGB8, GL_RGB, rgb}, row{true, GL_SRGB8_ALPHA8, GL_RGBA, rgba}}) {
        SCOPED_TRACE(gles);
        // Changed while the queue is running, so the format has to follow the setting at the time
        // of the request or render, not at the start.
        global_settings().gfx_usegles = gles;
        auto target = std::make_shared<python_rt>();
        // render() accepts any change of the stamp; starting from 5 lets the test check that a new
        // picture's stamp is larger.
        target->stamp = 5;
        ASSERT_TRUE(render(target, "screen.size = (4, 2)\nresult = bytes(range(1, 25))"));
        // Taken after render(), which locks the same mutex to read the stamp.
        std::lock_guard lock(target->lock);
        EXPECT_EQ(target->pixels, pixels);
        EXPECT_EQ(target->internal_format, internal_format);
        EXPECT_EQ(target->format, format);
        EXPECT_EQ(target->width, 4);
        EXPECT_EQ(target->height, 2);
        EXPECT_GT(target->stamp, 5);
    }
}

TEST_F(render_queue, the_script_sees_each_kind_of_value) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    // Lists name, Python type and value of every entry in the state, sorted so that the order is
    // fixed. "code" is left out because it would contain this very script.
    auto const describe = "text = ';'.join(k + ':' + type(v).__name__ + '=' + repr(v) "
                          "for k, v in sorted(state.items()) if k != 'code')";
    ASSERT_TRUE(render(target, describe, [](python_value_set &values) {
        values.add_float("f", 0.5);
        values.add_int("i", -3);
        values.add_bool("b", true);
        values.add_text("t", "\xb9"); // Windows-1250 for U+0105
        values.add_points("p", {{0.25f, 0.75f}, {1.f, 0.f}});
        values.add_float("x", 1.5);
        values.add_int("x", 2); // the int list comes later and wins
    }));
    // The two bytes of the "t" value are U+0105 in UTF-8, so the single byte put in was decoded
    // from Windows-1250 on its way to the script.
    EXPECT_EQ(picture_text(*target), "b:bool=True;f:float=0.5;i:int=-3;p:list=[(0.25, 0.75), (1.0, 0.0)];"
                                     "t:str='\xc4\x85';x:int=2");
    // Each point writes a line while the worker builds the script's dictionary. Other tests use
    // such a line as the sign that the worker has taken a request.
    EXPECT_EQ(log.count("passing vec2(0.250000, 0.750000)"), 1u);
    EXPECT_EQ(log.count("passing vec2(1.000000, 0.000000)"), 1u);
}

TEST_F(render_queue, a_busy_worker_keeps_only_the_newest_request_of_a_target) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    // The loop keeps the worker inside a render until the file appears in the working directory,
    // which is the scratch tree.
    std::string const wait = "while not os.path.exists('release'):\n    time.sleep(0.002)\n";
    // The "held" point is there for its log line alone.
    ASSERT_TRUE(enqueue(target, "python/local/runner", wait,
                        [](python_value_set &values) { values.add_points("held", {{0.f, 0.f}}); }));
    // the dictionary is built after the task left the queue
    ASSERT_TRUE(wait_until([&] { return log.count("passing vec2(0.000000, 0.000000)") == 1; }));
    // Both requests arrive while the worker is held, so the second replaces the first and v=1 is
    // never painted.
    for (int v : {1, 2}) {
        ASSERT_TRUE(enqueue(target, "python/local/runner", "text = 'renders=%d v=%d' % (screen.renders, state['v'])",
                            [v](python_value_set &values) { values.add_int("v", v); }));
    }
    scratch.write("release", "");
    // The held run is render 1 and the v=2 run render 2. Had v=1 been rendered as well, the text
    // would read "renders=3 v=2".
    ASSERT_TRUE(wait_until([&] { return picture_text(*target) == "renders=2 v=2"; }));
    // one more request shows that nothing else was rendered in between
    ASSERT_TRUE(render(target, "text = 'renders=%d' % screen.renders"));
    EXPECT_EQ(picture_text(*target), "renders=3");
}

TEST_F(render_queue, a_missing_class_is_reported_once_and_refused_each_time) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    // All three requests are refused, yet the messages below appear once: a failed lookup is
    // remembered.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(enqueue(target, "nosuch"));
    }
    EXPECT_EQ(log.count("Python Interpreter: script \"nosuch.py\" not found"), 1u);
    EXPECT_EQ(log.count("Python Renderer: class \"nosuch\" not defined"), 1u);
    // a script that fails while it runs: its traceback, and no class
    EXPECT_FALSE(enqueue(target, "python/local/broken"));
    // The class name is the last part of the screen's path, here "broken" from
    // "python/local/broken".
    EXPECT_EQ(log.count("Python Renderer: class \"broken\" not defined"), 1u);
    EXPECT_NE(errors().find("RuntimeError: broken on purpose"), std::string::npos);
}

TEST_F(render_queue, a_failed_render_is_reported_and_the_next_one_renders) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    ASSERT_TRUE(render(target));
    // sys.exit() matters because it raises SystemExit, on which PyErr_Print() would end the whole
    // process; here it has to be reported like any other error.
    for (auto const &[code, report] : {std::pair{"raise ValueError('render failed')", "ValueError: render failed"},
                                        std::pair{"sys.exit(3)", "SystemExit: 3"}}) {
        SCOPED_TRACE(code);
        // Taken before the failing request, so the comparison below covers both the failed run and
        // the one after it.
        auto const stamp = test_support::picture_stamp(*target);
        ASSERT_TRUE(enqueue(target, "python/local/runner", code));
        ASSERT_TRUE(wait_until([&] { return log.count_containing(report) == 1; }));
        // After a traceback the captured stream has to be both emptied and rewound. Truncating a
        // StringIO leaves its position where it was, and the next write would pad the gap with
        // NULs.
        ASSERT_TRUE(render(target, "text = 'stream=%r at %d' % (sys.stderr.getvalue(), sys.stderr.tell())"));
        EXPECT_NE(test_support::picture_stamp(*target), stamp);
        EXPECT_EQ(picture_text(*target), "stream='' at 0");
    }
    auto const text = errors();
    EXPECT_NE(text.find("Traceback (most recent call last):"), std::string::npos);
    EXPECT_NE(text.find("ValueError: render failed"), std::string::npos);
    EXPECT_NE(text.find("SystemExit: 3"), std::string::npos);
}

TEST_F(render_queue, an_unusable_picture_is_dropped_and_the_old_one_stays) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    ASSERT_TRUE(render(target, "text = 'old'"));
    auto const stamp = test_support::picture_stamp(*target);
    std::string const message = "Python Renderer: screen \"python/local/runner\" returned an unusable picture";
    std::size_t reports = 0;
    // In turn: 23 bytes where 4 x 2 x 3 needs 24, a zero width, text in place of bytes, a width
    // that is a float, and a size whose product 2**80 would wrap to 0 in 64 bits and so seem to
    // fit 24 bytes.
    for (auto const *code : {"screen.size = (4, 2)\nresult = bytes(23)", "screen.size = (0, 2)\nresult = bytes(24)",
                             "screen.size = (4, 2)\nresult = 'x' * 24", "screen.size = (4.0, 2)\nresult = bytes(24)",
                             "screen.size = (2**40, 2**40)\nresult = bytes(24)"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(enqueue(target, "python/local/runner", code));
        // The message is the same for every row, so each waits for one more than the rows before
        // it.
        ASSERT_TRUE(wait_until([&] { return log.count(message) == reports + 1; }));
        ++reports;
        EXPECT_EQ(picture_text(*target), "old");
        EXPECT_EQ(test_support::picture_stamp(*target), stamp);
    }
    // a longer result gives its first width * height * 3 bytes
    ASSERT_TRUE(render(target, "screen.size = (1, 1)\nresult = b'abcdef'"));
    EXPECT_EQ(picture_text(*target), "abc");
}

// The path climbs one level above the data tree: "python/.." is its root and the next ".." leaves
// it. The refusal is logged once for two requests, and not as a missing file.
TEST_F(render_queue, a_renderer_outside_the_data_tree_is_refused_once) {
    ASSERT_TRUE(start());
    auto target = std::make_shared<python_rt>();
    EXPECT_FALSE(enqueue(target, "python/../../runner"));
    EXPECT_FALSE(enqueue(target, "python/../../runner"));
    EXPECT_EQ(log.count_starting("Bad file: refused path outside the data tree"), 1u);
    EXPECT_EQ(log.count("Python Renderer: class \"runner\" not defined"), 1u);
    EXPECT_EQ(log.count_containing("not found"), 0u);
}

TEST_F(render_queue, requests_without_a_queue_or_with_missing_parts_are_refused) {
    auto target = std::make_shared<python_rt>();
    EXPECT_FALSE(enqueue(target)); // not started
    ASSERT_TRUE(start());
    EXPECT_FALSE(enqueue(nullptr));
    EXPECT_FALSE(enqueue(target, ""));
    // Here the pointer to the values is null, unlike in the fixture's requests, which always carry
    // a set, if an empty one.
    python_render_request no_values;
    no_values.screen = "python/local/runner";
    no_values.target = target;
    EXPECT_FALSE(queue.enqueue(no_values));
    // The running queue looks at this setting for each request, so switching it takes effect
    // without a restart.
    global_settings().python_enabled = false;
    EXPECT_FALSE(enqueue(target));
    global_settings().python_enabled = true;
    EXPECT_TRUE(enqueue(target));

    // the application's queue refuses once stopped: the request's values are freed
    queue.stop();
    python_render_request request;
    request.screen = "python/local/runner";
    request.values = std::make_unique<python_value_set>();
    request.target = target;
    EXPECT_FALSE(global_application().request_screen_render(std::move(request)));
    // The values are taken from the caller even though the request was refused; a caller cannot
    // try again with the same request.
    EXPECT_EQ(request.values, nullptr);
}

// Covers a task in each stage: rendered and waiting for its upload, being rendered, and still
// queued. A use count of 1 afterwards means the test holds the last reference to that target.
TEST_F(render_queue, stop_frees_every_task_and_runs_once) {
    ASSERT_TRUE(start());
    auto held = std::make_shared<python_rt>();
    auto queued = std::make_shared<python_rt>();
    auto rendered = std::make_shared<python_rt>();
    ASSERT_TRUE(render(rendered)); // its task waits for an upload that never comes
    // The sleep keeps the worker busy long enough for the next request to stay in the queue until
    // stop() is called.
    ASSERT_TRUE(enqueue(held, "python/local/runner", "time.sleep(0.2)",
                        [](python_value_set &values) { values.add_points("held", {{0.f, 0.f}}); }));
    ASSERT_TRUE(wait_until([&] { return log.count("passing vec2(0.000000, 0.000000)") == 1; }));
    ASSERT_TRUE(enqueue(queued));
    EXPECT_GT(rendered.use_count(), 1);
    EXPECT_GT(queued.use_count(), 1);
    queue.stop();
    EXPECT_FALSE(queue.started());
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(queued.use_count(), 1);
    EXPECT_EQ(rendered.use_count(), 1);
    // Stopping also shuts the interpreter down, so nothing a script created survives it.
    EXPECT_EQ(Py_IsInitialized(), 0);
    queue.stop();
    EXPECT_FALSE(enqueue(queued));
    // a second start in the same process comes up again
    ASSERT_TRUE(start());
    ASSERT_TRUE(render(queued));
    // The count starts from 1 because the new interpreter has a new screen object.
    EXPECT_EQ(picture_text(*queued), "renders=1");
}

using render_queue_death = render_queue;

TEST_F(render_queue_death, a_missing_base_script_fails_the_start_and_the_program_goes_on) {
    // In this style the child runs the test program anew up to this test rather than continuing
    // from a bare fork, which would carry over just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 if the start failed, the request was refused, the missing script was
    // reported once and the queue is not running. Its own SetUp() wrote the tree that it removes
    // the script from.
    EXPECT_EXIT(
        {
            std::filesystem::remove("python/local/abstractscreenrenderer.py");
            clear_file_resolver_cache();
            bool const started = queue.start();
            auto target = std::make_shared<python_rt>();
            bool const enqueued = enqueue(target);
            bool const reported = log.count("Python Interpreter: script \"abstractscreenrenderer.py\" not found") == 1;
            std::exit(!started && !enqueued && reported && !queue.started() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
