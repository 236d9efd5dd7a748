// Recorded pressure traces of every valve class (charge from empty, service and release),
// compared with the files in golden/, and the shape rules every trace must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/physics/valve_rig.h"

namespace {

using namespace valve_test;

struct trace_row {
    std::string phase;
    double t, pp, v, a, c, b, y, flow;
    int status;
};

// Columns C and B stay empty where the class has no such chamber.
constexpr double absent = std::numeric_limits<double>::quiet_NaN();

trace_row sample(const std::string &phase, valve_rig &rig, const valve_kind &kind, double pp)
{
    const TReservoir *c = kind.control(*rig.valve);
    const TReservoir *b = kind.impulse(*rig.valve);
    return {phase,
            rig.time(),
            pp,
            rig.valve->ValveChamberPressure(),
            rig.aux(),
            c ? c->Pressure() : absent,
            b ? b->Pressure() : absent,
            rig.cylinder(),
            rig.take_flow(),
            rig.valve->GetStatus()};
}

template <class Programme>
void run_phase(std::vector<trace_row> &rows, const std::string &phase, valve_rig &rig,
               const valve_kind &kind, double length, Programme pipe_at)
{
    rows.push_back(sample(phase, rig, kind, pipe_at(0.0)));
    const int steps = steps_of(length);
    double pp = pipe_at(0.0);
    for (int i = 1; i <= steps; ++i) {
        pp = pipe_at((i - 1) * dt);
        rig.step(pp);
        if (i % 10 == 0)
            rows.push_back(sample(phase, rig, kind, pp));
    }
}

std::vector<trace_row> record(const valve_kind &kind, int mode)
{
    std::vector<trace_row> rows;
    valve_rig charging(kind, mode);
    charging.valve->EmptyReservoirs();
    run_phase(rows, "charge", charging, kind, charge_length, [](double) { return 5.0; });
    valve_rig service(kind, mode);
    run_phase(rows, "service", service, kind, service_length, service_programme);
    return rows;
}

std::string format_value(double value)
{
    if (std::isnan(value))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string golden_path(const valve_kind &kind, char setting)
{
    return std::string(ZQ_TEST_DIR) + "/golden/" + kind.name + "_" + setting + ".csv";
}

const char *header = "phase,t,PP,V,A,C,B,Y,flow";

void write_golden(const std::string &path, const std::vector<trace_row> &rows)
{
    std::ofstream out(path);
    out << header << '\n';
    for (const trace_row &r : rows) {
        out << r.phase;
        for (double value : {r.t, r.pp, r.v, r.a, r.c, r.b, r.y, r.flow})
            out << ',' << format_value(value);
        out << '\n';
    }
}

std::vector<std::vector<std::string>> read_csv(const std::string &path)
{
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cells_text(line);
        std::string cell;
        while (std::getline(cells_text, cell, ','))
            cells.push_back(cell);
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        lines.push_back(cells);
    }
    return lines;
}

double parse(const std::string &cell)
{
    std::istringstream in(cell);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return value;
}

void compare_with_golden(const std::string &path, const std::vector<trace_row> &rows)
{
    const auto lines = read_csv(path);
    ASSERT_EQ(lines.size(), rows.size() + 1) << path;
    const char *names[] = {"t", "PP", "V", "A", "C", "B", "Y", "flow"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const trace_row &r = rows[i];
        const std::vector<std::string> &cells = lines[i + 1];
        ASSERT_EQ(cells.size(), 9u) << path << " line " << i + 2;
        ASSERT_EQ(cells[0], r.phase) << path << " line " << i + 2;
        const double values[] = {r.t, r.pp, r.v, r.a, r.c, r.b, r.y, r.flow};
        for (int col = 0; col < 8; ++col) {
            if (std::isnan(values[col])) {
                EXPECT_TRUE(cells[col + 1].empty()) << path << " line " << i + 2;
                continue;
            }
            ASSERT_NEAR(parse(cells[col + 1]), values[col], 1e-6)
                << path << " line " << i + 2 << " column " << names[col];
        }
    }
}

// Where a class cannot keep a rule as written, and what it keeps instead.
struct shape_allowance {
    std::string kind;
    int mode;             // 0: every mode
    bool exhausts_aux;    // the fill stops because the source equalises before the lap point
    bool status_from_reference; // the state compares against a reference chamber, not the cylinder
    double service_dip;   // how far the cylinder may fall back during service
    double recharge_gap;  // how far the auxiliary may stay from charged at the end
};

// With BVV from the set-up formula the auxiliary reservoir and a direct cylinder equalise at
// about 3.56 bar, below the 3.8 bar lap point of a 1.5 bar reduction.
const shape_allowance allowances[] = {
    {"test", 0, true, false, 0.0, 0.1},
    {"test4r", 0, false, false, 0.005, 0.1}, // relay dead band
    {"tlst", 0, false, true, 0.0, 0.1},
    {"twest", 0, true, false, 0.0, 0.25},    // its slow charging orifice
    {"tcv1", brake_delay::P, true, false, 0.05, 0.1}, // the equalised side drains back to V
    {"tcv1", brake_delay::G, true, false, 0.0, 0.105}, // charging waits for Y <= 0.05
    {"tnest3", 0, true, false, 0.0, 0.1},
};

shape_allowance allowance_for(const valve_kind &kind, int mode)
{
    for (const shape_allowance &a : allowances)
        if (a.kind == kind.name && (a.mode == 0 || a.mode == mode))
            return a;
    return {kind.name, mode, false, false, 0.0, 0.1};
}

void check_shape(const valve_kind &kind, int mode, const std::vector<trace_row> &rows)
{
    const double max_bp = reference_valve{}.max_bp;
    const double charged = kind.feed_charged ? feed_pressure : 5.0;
    const shape_allowance allow = allowance_for(kind, mode);
    const trace_row *service_start = nullptr;
    const trace_row *lap = nullptr;
    const trace_row *last_charge = nullptr;
    for (const trace_row &r : rows) {
        if (r.phase == "charge")
            last_charge = &r;
        else if (!service_start)
            service_start = &r;
        if (r.phase == "service" && std::abs(r.t - 70.0) < 1e-6)
            lap = &r;
    }
    ASSERT_TRUE(last_charge && service_start && lap);

    if (kind.name == "tbrake") {
        for (const trace_row &r : rows) {
            EXPECT_EQ(r.flow, 0.0);
            if (r.phase == "service") {
                EXPECT_EQ(r.y, service_start->y);
            }
        }
        return;
    }

    // charging from empty: no brake, the auxiliary ends charged
    for (const trace_row &r : rows) {
        if (r.phase == "charge") {
            ASSERT_LT(r.y, 0.05) << "charging, t " << r.t;
        }
    }
    EXPECT_NEAR(last_charge->a, charged, 0.1);

    // service: the cylinder only rises, and ends in lap on its plateau
    double highest = 0.0;
    for (const trace_row &r : rows) {
        if (r.phase != "service" || r.t > 70.0 + 1e-6)
            continue;
        ASSERT_GE(r.y, highest - allow.service_dip - 1e-9) << "service, t " << r.t;
        highest = std::max(highest, r.y);
    }
    EXPECT_TRUE(lap->status & brake_status::braking);
    if (allow.exhausts_aux) {
        // still "filling", but nothing flows: the filled side has reached the auxiliary
        const double side = std::isnan(lap->b) ? lap->y : lap->b;
        EXPECT_NEAR(side, lap->a, 0.05);
    } else if (!allow.status_from_reference) {
        EXPECT_FALSE(lap->status & brake_status::filling);
    }
    if (kind.name == "test4r") {
        EXPECT_NEAR(lap->y / max_bp, 0.53, 0.05); // the relay ratio of 1.9
    } else {
        EXPECT_GE(lap->y, 0.4 * max_bp);
        EXPECT_LE(lap->y, 1.05 * max_bp);
    }

    // release: the cylinder empties and the auxiliary recharges
    const trace_row &end = rows.back();
    EXPECT_LE(end.y, 0.4);
    EXPECT_NEAR(end.a, charged, allow.recharge_gap);
}

struct golden_case {
    std::string kind;
    int mode;
};

std::string case_name(const testing::TestParamInfo<golden_case> &info)
{
    return info.param.kind + (info.param.mode == brake_delay::G ? "_g" : "_p");
}

std::vector<golden_case> golden_cases()
{
    std::vector<golden_case> cases;
    for (const valve_kind &kind : valve_kinds()) {
        cases.push_back({kind.name, brake_delay::P});
        if (kind.reads_g)
            cases.push_back({kind.name, brake_delay::G});
    }
    return cases;
}

class ValveGolden : public testing::TestWithParam<golden_case> {};

TEST_P(ValveGolden, TraceMatchesTheRecordingAndKeepsItsShape)
{
    const valve_kind &kind = kind_named(GetParam().kind);
    const std::vector<trace_row> rows = record(kind, GetParam().mode);
    const std::string path = golden_path(kind, GetParam().mode == brake_delay::G ? 'g' : 'p');
    check_shape(kind, GetParam().mode, rows);
    const char *write = std::getenv("ZQ_WRITE_GOLDEN");
    if (write && std::string(write) == "1") {
        write_golden(path, rows);
        GTEST_SKIP() << "rewrote " << path;
    }
    compare_with_golden(path, rows);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ValveGolden, testing::ValuesIn(golden_cases()), case_name);

} // namespace
