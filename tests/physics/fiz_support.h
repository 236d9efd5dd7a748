// Vehicle-file test support: files in a scratch working directory, a read into a fresh vehicle,
// and the lines it wrote to the program and error logs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs.h"
#include "core/settings.h"
#include "motion_support.h"
#include "physics/vehicle_physics.h"
#include "tests/core/test_support.h"

namespace fiz_test {

// Line ends are removed. A final newline adds no empty entry, blank lines in between are kept, and
// an empty text gives an empty list.
inline std::vector<std::string> split_lines(std::string const &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Compares whole lines, so a message with anything before or after it does not count.
inline bool has_line(std::vector<std::string> const &lines, std::string const &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Used for counting messages whose remainder varies. A line that has the prefix somewhere in the
// middle is not counted.
inline std::size_t count_starting(std::vector<std::string> const &lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [prefix](std::string const &l) { return l.starts_with(prefix); }));
}

// One read: the vehicle, the result and the log lines it wrote.
struct read_result {
    // Owned here, so a reference taken from the vehicle is valid as long as the result lives.
    std::unique_ptr<TVehiclePhysics> vehicle;
    bool ok = false;
    std::vector<std::string> log;    // program log
    std::vector<std::string> errors; // error log
};

// A scratch directory that is the working directory and holds both log files; the simulation
// engine seeded with 5489.
class fiz_files {
public:
    // The old log setting is saved in the initializer list, before the body changes it. The
    // scratch directory is built before the member that switches to it, because members are
    // initialized in their order of declaration.
    fiz_files() : debuglog_(global_settings().debuglog), switch_(scratch_.path()) {
        global_settings().debuglog = 1; // files only
        // Sends both logs into the scratch directory, where log_lines and error_lines look for
        // them.
        global_log_sink().set_working_directory(scratch_.path().string());
        // Starts each instance from the same random state, which makes reads that draw numbers
        // repeatable.
        physics_test::reset_simulation(5489u);
    }
    // from a copy of this directory (the project's content)
    explicit fiz_files(std::filesystem::path const &copy_of) : fiz_files() {
        // Runs after the delegated constructor has finished, so the directory and the log setup
        // exist. If the copy throws, the destructor still runs and restores the settings.
        std::filesystem::copy(copy_of, scratch_.path(), std::filesystem::copy_options::recursive);
    }
    // The body runs before the members are destroyed, so the sink has left the scratch directory
    // by then. After that switch_ goes first and scratch_ last, in reverse order of declaration.
    ~fiz_files() {
        global_log_sink().set_working_directory("");
        global_settings().debuglog = debuglog_;
    }
    // A copy would restore the global log settings a second time.
    fiz_files(fiz_files const &) = delete;
    fiz_files &operator=(fiz_files const &) = delete;

    std::filesystem::path const &path() const { return scratch_.path(); }
    void write(std::string const &relative, std::string_view bytes) const { scratch_.write(relative, bytes); }

    // Reads directory + type + ".fiz" into a fresh vehicle.
    read_result read(std::string const &directory, std::string const &type) const {
        read_result result;
        // Built before the lines are counted, so whatever the constructor may log is not
        // attributed to the read.
        result.vehicle = std::make_unique<TVehiclePhysics>(0.0, type, type, 1);
        // The log files are shared by all reads of one instance. The counts taken here mark where
        // the lines of this read begin.
        auto const log_before = log_lines().size();
        auto const errors_before = error_lines().size();
        // A failed read is recorded, not asserted, so callers can also test for failure.
        result.ok = result.vehicle->ReadFizFile(directory);
        result.log = tail(log_lines(), log_before);
        result.errors = tail(error_lines(), errors_before);
        return result;
    }
    // Writes the text as "dynamic/t/x.fiz" and reads it.
    read_result read_text(std::string_view text) const {
        // The path is fixed because the checks compare messages that quote it, together with line
        // numbers counted in this text.
        write("dynamic/t/x.fiz", text);
        return read("dynamic/t/", "x");
    }

    // Reads the whole file again on each call, so the result includes what was written since the
    // last one.
    std::vector<std::string> log_lines() const { return split_lines(test_support::read_file(path() / "log.txt")); }
    std::vector<std::string> error_lines() const {
        return split_lines(test_support::read_file(path() / "errors.txt"));
    }

private:
    // Takes the list by value because it is cut down in place. The limit by size() keeps the
    // iterator within the list: if the log has become shorter than before, the result is empty.
    static std::vector<std::string> tail(std::vector<std::string> lines, std::size_t from) {
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())));
        return lines;
    }

    int debuglog_;
    // Has to stay above switch_, so that it exists before the switch and is destroyed after it.
    test_support::scratch_directory scratch_;
    test_support::working_directory switch_;
};

// The fields the reader writes, as one text: equal texts, equal reads.
inline std::string fields_text(TVehiclePhysics const &v) {
    std::ostringstream out;
    // 17 significant digits tell any two different doubles apart; with the default of six, small
    // differences would be lost and unequal reads would look equal.
    out.precision(17);
    // Writes its arguments in order with a space after each, so neighbouring numbers cannot run
    // together.
    auto const put = [&out](auto const &...values) { ((out << values << ' '), ...); };
    put(v.M, v.Mred, v.Vmax, v.PWR, v.SandCap, v.HeatingP, v.LightP, v.Category, v.Type, v.IminLo, v.IminHi,
        v.NotchCurrent, v.OverloadCurrent, v.ImaxLo, v.ImaxHi, v.CircuitRes);
    put(v.L, v.H, v.W, v.Cx, v.Floor, v.D, v.Dl, v.Dt, v.Tw, v.AIM, v.Axle, v.NPoweredAxles, v.NAxles, v.BearingType,
        v.Ad, v.Bd);
    for (auto const &load : v.LoadAccepted) {
        put(load.Name, load.MinOffset);
    }
    put(v.MaxLoad, v.LoadQ, v.OverLoadFactor, v.LoadSpeed, v.UnLoadSpeed);
    for (auto const &c : v.Couplers) {
        put(c.CType, c.kB, c.DmaxB, c.FmaxB, c.kC, c.DmaxC, c.FmaxC, c.beta, c.AutomaticFlag, c.AllowedFlag,
            c.PowerFlag, c.PowerCoupling, c.ControlType);
    }
    put(v.BrakeValve, v.BrakeValveName, v.BrakeSubsystem, v.NBpA, v.MBF, v.BrakeValveSize, v.TBF, v.MaxBP, v.BCN,
        v.MaxLBP, v.TareMaxBP, v.MedMaxBP, v.MaxASBP, v.BCR, v.BCD, v.BCS, v.BSA, v.BRE, v.BCM, v.BCMlo, v.BCMHi,
        v.PistonAreaFactor, v.LoadFlag, v.BrakeCylVolume, v.BVV, v.BM, v.RM, v.RV, v.HiPP, v.PipePressHigh, v.LoPP,
        v.PipePressRange, v.Vv, v.MinCP, v.MaxCP, v.MinCP_B, v.MaxCP_B, v.MinCPFirst, v.MaxCPFirst,
        v.CompressorSecondPressures, v.CompressorSpeed, v.CompressorPower, v.AirLeakRate, v.ReleaserPowerPosLock);
    put(v.BrakeSystem, v.BCPN, v.BDelay1, v.BDelay4, v.BrakeDelays, v.BrakeDelayMode, v.BrakeHandle,
        v.LocBrakeHandle, v.LocalBrake, v.ManualBrake, v.MCPN, v.SCPN, v.AutoRelay, v.IniCDelay, v.SCDelay,
        v.SCDDelay, v.DirChangeMaxPos, v.MainInitTime, v.MainStart, v.CompressorStart, v.PantAutoValve);
    for (auto const &[position, row] : v.BrakePressureTable) {
        put(position, row.PipePressure, row.PressureValue2, row.PressureValue3, row.BrakeKind);
    }
    put(v.EngineType, v.TransFirst, v.TransSecond, v.TransRatio, v.TransEff, v.Volt, v.WindingRes, v.nmax, v.Ftmax,
        v.PressureSwitch, v.InvNo, v.Inverters.size(), v.MotorBlowers[0].Speed, v.MotorBlowers[1].Speed);
    for (auto const &m : v.MotorParams) {
        put(m.P0, m.P1, m.P2, m.P3, m.P4, m.P5, m.Flag);
    }
    for (auto const &r : v.RList) {
        put(r.MainPos, r.R, r.ParallelGroups, r.SeriesMotors, r.AutoStep, r.ShuntRow);
    }
    for (auto const &r : v.UCList) {
        put(r.RowBrakePos, r.MinDemand, r.MaxDemand, r.Aux3);
    }
    for (auto const &w : v.WWList) {
        put(w.W0, w.W1, w.W2, w.W3);
    }
    // Curves enter by their number of rows only, so two reads that differ just in a curve value
    // still give equal texts.
    put(v.RListSize, v.RVent, v.RVentnmax, v.DMList.size(), v.V2NList.size(), v.HTCList.size(), v.PmaxList.size());
    // Goes through pointers to handle the six sources alike without copying them.
    for (auto const *source : {&v.EnginePowerSource, &v.SystemPowerSource, &v.HeatingPowerSource,
             &v.AlterHeatPowerSource, &v.LightPowerSource, &v.AlterLightPowerSource}) {
        auto const &c = source->CollectorParameters;
        put(source->SourceType, source->MaxVoltage, source->MaxCurrent, source->IntR, source->PowerType,
            c.CollectorsNo, c.MinH, c.MaxH, c.CSW, c.MinV, c.MaxVoltage, c.InsetV, c.MinPress, c.MaxPress,
            c.PhysicalLayout);
    }
    put(v.LMaxVoltage, v.LMaxVoltageNominal, v.TurboPos, v.OpenCtrl, v.DoorVoltage, v.DoorPermitList.size(),
        v.DoorPermitListDefault, v.SpeedCtrl, v.SpeedButtons[0], v.MaxVel, v.SafetySystem.AwareMinSpeed,
        v.SafetySystem.AwareActive, v.MED_Vmax, v.CouplerCheck, v.Pantograph, v.PantographPresets);
    return out.str();
}

// The "Bad vehicle: " lines of one read, from both logs.
inline std::size_t bad_vehicle_lines(read_result const &r) { return count_starting(r.log, "Bad vehicle: "); }

// One section text per case, read into a fresh vehicle; the check sees the vehicle and the logs.
struct section_case {
    char const *name;
    std::string text;
    std::function<void(TVehiclePhysics const &, read_result const &)> check;
};

// A case gets its own directory, logs, seed and vehicle, so cases can be reordered or removed
// freely.
inline void run_cases(std::vector<section_case> const &cases) {
    for (auto const &c : cases) {
        // Adds the case name to any failure inside the loop, including those raised in the check.
        SCOPED_TRACE(c.name);
        fiz_files files;
        auto const r = files.read_text(c.text);
        // Leaves run_cases on failure, so the cases after it do not run. An ASSERT inside a check
        // ends only that check.
        ASSERT_TRUE(r.ok);
        c.check(*r.vehicle, r);
    }
}

} // namespace fiz_test
