// Fuzz target of the subtitle list: the first two bytes pick the clock time, the rest is a transcript
// added then; two days of half-second updates, each with the transcripts panel's, must empty the list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/clock_angle_values.h"
#include "fuzz/fuzz_environment.h"
#include "ui/subtitle_list.h"
#include "ui/transcripts_panel.h"

namespace {

[[maybe_unused]] bool const entered = fuzz_support::enter_empty_directory();

constexpr double step_degrees = 0.5 / 240.0;
constexpr int steps = 48 * 3600 * 2;
// A transcript is a few lines. Each line may last half a day of steps and each step walks every
// line, so the text is cut to keep a run well inside the fuzzer's time limit.
constexpr std::size_t max_text = 128;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    if (size < 2) {
        return 0;
    }
    auto &clock = simulation::clock_angles.hand;
    clock = (data[0] << 8 | data[1]) * (360.0 / 65536.0);
    auto &list = global_subtitles();
    list = subtitle_list{};
    list.add_transcript(std::string(reinterpret_cast<char const *>(data) + 2, std::min(size - 2, max_text)));
    transcripts_panel panel{"Transcripts", true};
    for (int step = 0; step < steps && !list.lines.empty(); ++step) {
        clock += step_degrees;
        if (clock >= 360.0) {
            clock -= 360.0;
        }
        list.update();
        panel.update();
    }
    // once empty, the remaining steps could change nothing
    if (!list.lines.empty() || list.expiry_mark != 360.f) {
        std::abort();
    }
    return 0;
}
