// Informative timings of every valve class against the UIC figures: a tool that prints them, no test.
#include <cstdio>
#include <functional>
#include <string>

#include "tests/physics/valve_rig.h"

namespace {

using namespace valve_test;

// Runs each valve kind through four pipe-pressure programmes and prints one row per kind and brake
// setting, naming the figures that miss their limits. print_measurements() asks measure() for each
// row, and measure() starts every programme on a fresh rig so that no pressure is left from the
// one before. Times are in seconds from the moment the pipe starts to change, and a negative time
// means the event did not come.
constexpr double never = -1.0;

// Time from the programme's start t0 until done() first holds, or never.
double time_until(valve_rig &rig, const std::function<double(double)> &pipe, double t0,
                  double length, const std::function<bool(const valve_rig &)> &done)
{
    // The length counts from t = 0, not from t0: 130 s with t0 = 10 leaves 120 s for the event.
    for (int i = 0; i < steps_of(length); ++i) {
        const double t = i * dt;
        rig.step(pipe(t));
        // The rig is stepped before t0 as well, to settle, but done() is first called at t0. The
        // check follows the step, so an immediate response reads dt, not zero.
        if (t >= t0 && done(rig))
            return t + dt - t0;
    }
    return never;
}

struct measurements {
    double application, release, sensitivity, insensitive_peak;
};

measurements measure(const valve_kind &kind, int mode)
{
    measurements m{};
    {
        // emergency: 5.0 -> 0 in 1 s from t = 10; the final pressure after 120 s
        valve_rig probe(kind, mode);
        auto emergency = [](double t) { return ramp(t, 10.0, 11.0, 5.0, 0.0); };
        for (int i = 0; i < steps_of(130.0); ++i)
            probe.step(emergency(i * dt));
        // The 95 % mark depends on the final pressure, so one rig runs the whole programme first
        // and a second one is timed against it.
        const double final_y = probe.cylinder();
        valve_rig rig(kind, mode);
        // Without this guard a valve that never brakes would have a target near zero and seem to
        // apply at once.
        m.application = final_y < 0.05 ? never
                                        : time_until(rig, emergency, 10.0, 130.0,
                                                     [final_y](const valve_rig &r) {
                                                         return r.cylinder() >= 0.95 * final_y;
                                                     });
    }
    {
        // full service 3.5 held 60 s, restore to 5.0 in 2 s
        valve_rig rig(kind, mode);
        auto service = [](double t) {
            return t < 70.0 ? ramp(t, 10.0, 11.0, 5.0, 3.5) : ramp(t, 70.0, 72.0, 3.5, 5.0);
        };
        // The flag demands a pressure above 0.4 at or after t = 70 before a fall counts, otherwise
        // an empty cylinder would pass as an instant release.
        bool braked = false;
        m.release = time_until(rig, service, 70.0, 300.0, [&braked](const valve_rig &r) {
            braked = braked || r.cylinder() > 0.4;
            return braked && r.cylinder() <= 0.4;
        });
        if (!braked)
            m.release = never;
    }
    {
        valve_rig rig(kind, mode);
        // This falls 0.6 in 6 s, or 0.1 per second, and the valve should answer.
        auto drop = [](double t) { return ramp(t, 10.0, 16.0, 5.0, 4.4); };
        m.sensitivity = time_until(rig, drop, 10.0, 100.0,
                                   [](const valve_rig &r) { return r.cylinder() >= 0.1; });
    }
    {
        valve_rig rig(kind, mode);
        // This falls 0.3 in 60 s, or 0.005 per second, twenty times slower, and the valve should
        // ignore it.
        auto slow = [](double t) { return ramp(t, 10.0, 70.0, 5.0, 4.7); };
        for (int i = 0; i < steps_of(100.0); ++i) {
            rig.step(slow(i * dt));
            m.insensitive_peak = std::max(m.insensitive_peak, rig.cylinder());
        }
    }
    return m;
}

std::string seconds(double t)
{
    if (t < 0.0)
        return "never";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", t);
    return text;
}

void print_measurements()
{
    std::printf("%-10s %-3s %12s %9s %12s %12s  %s\n", "class", "set", "application", "release",
                "sensitivity", "slow-drop Y", "outside");
    for (const valve_kind &kind : valve_kinds()) {
        for (int mode : {brake_delay::P, brake_delay::G}) {
            if (mode == brake_delay::G && !kind.reads_g)
                continue;
            const measurements m = measure(kind, mode);
            const bool g = mode == brake_delay::G;
            const double app_lo = g ? 18.0 : 3.0, app_hi = g ? 30.0 : 5.0;
            const double rel_lo = g ? 45.0 : 15.0, rel_hi = g ? 60.0 : 20.0;
            std::string outside;
            // The value for never, -1, lies below the lower limit, so a missing application or
            // release is reported without a separate check.
            if (m.application < app_lo || m.application > app_hi)
                outside += " application";
            if (m.release < rel_lo || m.release > rel_hi)
                outside += " release";
            if (m.sensitivity < 0.0)
                outside += " sensitivity";
            // The same 0.1 decides both ways: the quick drop has to reach it and the slow one has
            // to stay below it.
            if (m.insensitive_peak >= 0.1)
                outside += " insensitivity";
            std::printf("%-10s %-3s %12s %9s %12s %12.3f %s\n", kind.name.c_str(), g ? "G" : "P",
                        seconds(m.application).c_str(), seconds(m.release).c_str(),
                        seconds(m.sensitivity).c_str(), m.insensitive_peak, outside.c_str());
        }
    }
}

} // namespace

int main()
{
    print_measurements();
    return 0;
}
