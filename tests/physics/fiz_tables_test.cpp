// Vehicle physics file tables: columns, capacities, keyed rows and their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fiz_support.h"

namespace {

using fiz_test::fiz_files;
using fiz_test::read_result;

// Like section_case, but the expected messages are data, and the check sees only the vehicle.
struct table_case {
    char const *name;
    std::string text;
    // An empty list is a claim as well: the read must not write any "Read " line.
    std::vector<std::string> messages; // program log lines the read must write, and no other "Read "
    std::function<void(TVehiclePhysics const &)> check;
};

// Compares the messages in two steps, first that each expected line is present, then that the
// total agrees. The second step catches an unexpected message or one written twice.
void run_cases(std::vector<table_case> const &cases) {
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        fiz_files files;
        auto const r = files.read_text(c.text);
        ASSERT_TRUE(r.ok);
        for (auto const &message : c.messages) {
            EXPECT_TRUE(fiz_test::has_line(r.log, message)) << message;
        }
        // Counts by prefix, which the table messages share.
        EXPECT_EQ(fiz_test::count_starting(r.log, "Read "), c.messages.size());
        EXPECT_EQ(fiz_test::count_starting(r.errors, "Read "), 0u) << "table messages go to the program log only";
        c.check(*r.vehicle);
    }
}

// Fills a table up to its limit and beyond. A count of 0 gives an empty text.
std::string rows(int count, std::string const &row) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += row + "\n";
    }
    return text;
}

// The common tail of the capacity messages; the cases put "Read " and the table name in front.
constexpr char const *capacity = ": number of entries exceeded capacity of the data table";

// The first column of a row is the record index, and the meaning of the others depends on the
// engine type. The Engine: line therefore comes before the table in these texts.
TEST(FizTables, MotorCharacteristics) {
    std::string const series = "Engine: EngineType=ElectricSeriesMotor\n";
    run_cases({
        {"an index without a record", series + "MotorParamTable:\n11 1 2 3 4\nEND-MPT\n",
            {"Read MPT: index out of range in line 1"},
            [](TVehiclePhysics const &v) {
                // Looks at all records, since a row with index 11 must not land in any of them.
                for (auto const &m : v.MotorParams) {
                    EXPECT_EQ(m.P0, 0.0);
                }
            }},
        {"no extra record 8", "Engine: EngineType=DieselElectric\nMotorParamTable:\n8 1 2 3 4 5 6\nEND-MPT\n",
            {"Read MPT: index out of range in line 1"},
            [](TVehiclePhysics const &v) { EXPECT_EQ(v.MotorParams[8].P0, 0.0); }},
        {"a negative index", "MotorParamTable0:\n-1 1 2 3 4 5 6\nEND-MPT\n", {"Read MPT0: index out of range in line 1"},
            [](TVehiclePhysics const &) {}},
        {"a short row is counted", series + "MotorParamTable:\n0 1 2\n1 5 6 7 8 1\n2 5 6 7 8\nEND-MPT\n",
            {"Read MPT: arguments missing in line 1"},
            [](TVehiclePhysics const &v) {
                // The series motor columns are P0, P1, P3, P4 and an optional flag, so "1 5 6 7 8
                // 1" skips P2, which stays 0.
                auto const &m = v.MotorParams[1];
                EXPECT_EQ(m.P0, 5.0);
                EXPECT_EQ(m.P1, 6.0);
                EXPECT_EQ(m.P2, 0.0);
                EXPECT_EQ(m.P3, 7.0);
                EXPECT_EQ(m.P4, 8.0);
                EXPECT_TRUE(m.Flag);
                // Row 2 ends before the flag column, and a missing flag reads as false, without a
                // message.
                EXPECT_FALSE(v.MotorParams[2].Flag);
                // The row for record 0 has too few values and is dropped whole; the values it does
                // have are not stored.
                EXPECT_EQ(v.MotorParams[0].P0, 0.0);
            }},
        {"diesel columns and header", "Engine: EngineType=DieselEngine\nMotorParamTable: engageDia=0.7\n3 1 2 3 1\nEND-MPT\n"
                                      "MotorParamTable0:\n4 1 2 3 4 5 6 1\nEND-MPT\n",
            {},
            [](TVehiclePhysics const &v) {
                // Comes from the header line of the table, not from a row.
                EXPECT_EQ(v.engageDia, 0.7);
                // A diesel row has its own order: "3 1 2 3 1" is index 3, then P1, P3, P0 and the
                // flag.
                auto const &m = v.MotorParams[3];
                EXPECT_EQ(m.P1, 1.0);
                EXPECT_EQ(m.P3, 2.0);
                EXPECT_EQ(m.P0, 3.0);
                EXPECT_TRUE(m.Flag);
                auto const &m0 = v.MotorParams[4]; // P1, P5, P3, P2, P0, P4
                EXPECT_EQ(m0.P1, 1.0);
                EXPECT_EQ(m0.P5, 2.0);
                EXPECT_EQ(m0.P3, 3.0);
                EXPECT_EQ(m0.P2, 4.0);
                EXPECT_EQ(m0.P0, 5.0);
                EXPECT_EQ(m0.P4, 6.0);
                EXPECT_TRUE(m0.Flag);
            }},
        {"diesel-electric extra values", "Engine: EngineType=DumbDE\nMotorParamTable:\n7 1 2 3 4 5 6\nEND-MPT\n", {},
            [](TVehiclePhysics const &v) {
                // The row has two values more than the record takes. They go to the extra record
                // with the same index: 5 to E0 and 6 to E1.
                EXPECT_EQ(v.MotorParams[7].P4, 4.0);
                EXPECT_EQ(v.MotorParamsExtra[7].E0, 5.0);
                EXPECT_EQ(v.MotorParamsExtra[7].E1, 6.0);
            }},
        {"an induction motor counts and ignores", "Engine: EngineType=ElectricInductionMotor\nMotorParamTable:\n0 1 2 3 4\n"
                                                  "END-MPT\n1 2 3 4 5\n",
            {}, [](TVehiclePhysics const &v) { EXPECT_EQ(v.MotorParams[0].P0, 0.0); }},
    });
}

// Rows of these tables go into fixed arrays in the order they are read. A row beyond the end is
// reported and dropped, while the rows before it stay.
TEST(FizTables, ArrayTables) {
    run_cases({
        {"compressor presets from index 1", "CompressorList: Size=8\n" + rows(8, "1;2;3;4") + "5 6 7 8\nendCL\n",
            {std::string("Read CompressorList") + capacity},
            [](TVehiclePhysics const &v) {
                // Index 0 holds a built-in entry of 0, 1, 1, 1 that the file does not write.
                EXPECT_EQ(v.CompressorList1[0], 0.0);
                EXPECT_EQ(v.CompressorList2[0], 1.0);
                EXPECT_EQ(v.CompressorList3[0], 1.0);
                EXPECT_EQ(v.CompressorList4[0], 1.0);
                // Eight rows fill indices 1 to 8 and the ninth, "5 6 7 8", is refused, so index 8
                // must still hold 1 to 4. The text also mixes semicolons and spaces, which both
                // separate columns.
                for (std::size_t i = 1; i <= 8; ++i) {
                    EXPECT_EQ(v.CompressorList1[i], 1.0);
                    EXPECT_EQ(v.CompressorList4[i], 4.0);
                }
                EXPECT_EQ(v.CompressorListSize, 8);
            }},
        {"yes/no columns", "RList:\n1 0 1 4 true\n2 0 1 4 yes\n3 0 1 4 1 7\n4 0 1 4 on\nEND-RL\n", {},
            [](TVehiclePhysics const &v) {
                // Accepted as yes are "true", "yes" and "1"; the "on" of the fourth row counts as
                // no.
                EXPECT_TRUE(v.RList[0].AutoStep);
                EXPECT_TRUE(v.RList[1].AutoStep);
                EXPECT_TRUE(v.RList[2].AutoStep);
                EXPECT_FALSE(v.RList[3].AutoStep);
                // The sixth column is optional and is 0 where it is missing.
                EXPECT_EQ(v.RList[2].ShuntRow, 7);
                EXPECT_EQ(v.RList[3].ShuntRow, 0);
            }},
        {"66 resistor rows", "RList: Size=64\n" + rows(66, "1 2.5 1 4 no") + "END-RL\n",
            {std::string("Read RList") + capacity},
            [](TVehiclePhysics const &v) {
                // Index 64 is the last record, so 65 rows fit and the 66th raises the message.
                EXPECT_EQ(v.RList[64].R, 2.5);
                // The size is the one from the header, not the number of rows read.
                EXPECT_EQ(v.RListSize, 64);
            }},
        {"a short row takes no index", "RList:\n0 0 0 0 no\n3 0.8\n2 1.5 1 4 no\nEND-RL\n",
            {"Read RList: arguments missing in line 2"},
            [](TVehiclePhysics const &v) { EXPECT_EQ(v.RList[1].R, 1.5); }},
        {"resistor blower", "RList: Size=3 RVent=Automatic RVentnmax=1200 RVentCutOff=4\nEND-RL\n", {},
            [](TVehiclePhysics const &v) {
                EXPECT_EQ(v.RVent, 2);
                // Given per minute and stored per second: 1200 / 60 = 20.
                EXPECT_EQ(v.RVentnmax, 20.0);
                EXPECT_EQ(v.RVentCutOff, 4.0);
            }},
        {"diesel rows share the resistor records", "DList: Mmax=900 nMmax=25 Mnmax=500 nmax=25 Mstand=100\n1 2\n3 4 5\nEND-DL\n",
            {},
            [](TVehiclePhysics const &v) {
                // The DList: rows land in RList: the columns are MainPos, R and SeriesMotors. The
                // last may be missing, as the first row shows without a message.
                EXPECT_EQ(v.RList[0].MainPos, 1);
                EXPECT_EQ(v.RList[0].R, 2.0);
                EXPECT_EQ(v.RList[1].SeriesMotors, 5);
                // nMmax and nmax are both 25 in the text, and nMmax comes out 1/60 lower.
                EXPECT_DOUBLE_EQ(v.nMmax, 25.0 - 1.0 / 60.0);
            }},
        {"universal controller rows", "UCList: Size=1 IntegratedBrake=Yes\n9 3 0.1 0.9 0.5 1 2 4 5 6\nEND-UCL\n", {},
            [](TVehiclePhysics const &v) {
                // The leading 9 is not used as an index; the row is stored at 0 because it is the
                // first. The columns after it fill the record in order.
                auto const &r = v.UCList[0];
                EXPECT_EQ(r.RowBrakePos, 3);
                EXPECT_EQ(r.MinDemand, 0.1);
                EXPECT_EQ(r.MaxDemand, 0.9);
                EXPECT_EQ(r.TargetDemand, 0.5);
                EXPECT_EQ(r.RateUp, 1.0);
                EXPECT_EQ(r.RateDown, 2.0);
                EXPECT_EQ(r.Aux3, 6);
                EXPECT_EQ(v.UniCtrlListSize, 1);
                EXPECT_TRUE(v.IntegratedBrake);
            }},
        {"position rows", "WWList:\n600 100 2000 500 1 2\n700 200 2100 600 47.6 4 1\nEND-WWL\n", {},
            [](TVehiclePhysics const &v) {
                EXPECT_EQ(v.WWList[0].W3, 500.0);
                EXPECT_EQ(v.WWListExtra[0].X0, 0.0); // the optional part needs all three columns
                EXPECT_EQ(v.WWList[1].W2, 2100.0);
                EXPECT_EQ(v.WWListExtra[1].X0, 47.6);
                // The columns are 47.6, 4 and 1. X2 is about 6.899, and X3 is 4 * 4 / 47.6, about
                // 0.336.
                EXPECT_DOUBLE_EQ(v.WWListExtra[1].X2, 47.6 / std::sqrt(47.6));
                EXPECT_DOUBLE_EQ(v.WWListExtra[1].X3, 16.0 / 47.6);
            }},
        {"field-shunt curve", "ffList: Size=2\n10 0.5\n20\nendff\n", {"Read FList: arguments missing in line 2"},
            [](TVehiclePhysics const &v) {
                // This curve shares the WWList records, with its second column in W1, and its Size
                // goes to RListSize. The short second row is reported but does not change that
                // size.
                EXPECT_EQ(v.WWList[0].W1, 0.5);
                EXPECT_EQ(v.RListSize, 2);
            }},
        {"light positions", "LightsList: Size=2 Wrap=yes Default=2\n1 2\n3 4\n" + rows(16, "5 6") + "endL\n",
            {std::string("Read LightsList") + capacity},
            [](TVehiclePhysics const &v) {
                EXPECT_EQ(v.LightsListB[1], 4);
                // Two rows and then sixteen more make 18. Index 16 takes the seventeenth, and the
                // last one is refused.
                EXPECT_EQ(v.LightsListA[16], 5);
                EXPECT_TRUE(v.LightsListWrap);
                EXPECT_EQ(v.LightsListDefault, 2);
            }},
    });
}

// The first case writes one row too many to each table: 66 where 65 fit and 34 where 33 fit. The
// second gives rows that lack a column. The name in a message is not always the one in the file:
// ffList: reports as FList.
TEST(FizTables, EveryTableReportsItsLimits) {
    run_cases({
        {"capacities", "DList:\n" + rows(66, "1 2 3") + "END-DL\nUCList:\n" + rows(34, "1 2") + "END-UCL\nffList:\n" +
                           rows(34, "1 2") + "endff\nWWList:\n" + rows(34, "1 2 3 4") + "END-WWL\n",
            {std::string("Read DList") + capacity, std::string("Read UCList") + capacity,
                std::string("Read FList") + capacity, std::string("Read WWList") + capacity},
            [](TVehiclePhysics const &v) { EXPECT_EQ(v.UCList[32].RowBrakePos, 2); }},
        {"short rows", "HTCList:\n1\nEND-HTCL\nPmaxList:\n1 2\n3\nEND-PML\nWWList:\n1 2 3\nEND-WWL\nLightsList:\n1\nendL\n"
                       "CompressorList:\n1 2 3\nendCL\n",
            {"Read HTCList: arguments missing in line 1", "Read PmaxList: arguments missing in line 2",
                "Read WWList: arguments missing in line 1", "Read LightsList: arguments missing in line 1",
                "Read CompressorList: arguments missing in line 1"},
            [](TVehiclePhysics const &v) { EXPECT_EQ(v.CompressorList1[1], 0.0); }},
    });
}

// These rows are stored under the value of their first column, and tables differ in what a
// repeated key does: a brake-pressure row replaces the earlier one, a curve keeps it. The checks
// use at(), which throws if the key is missing.
TEST(FizTables, KeyedRows) {
    run_cases({
        {"brake-pressure rows", "Cntrl. BrakeSystem=Pneumatic\n2 4.0 1 2 Pneumatic\n2 3.5 0 0 ElectroPneumatic\n"
                                "3 3.0 0 0 pneumatic\n4 2.0\n",
            {"Read BPT: arguments missing in line 4"},
            [](TVehiclePhysics const &v) {
                // Position 2 appears twice and the later row wins, with 3.5 and the kind
                // ElectroPneumatic.
                EXPECT_EQ(v.BrakePressureTable.at(2).PipePressure, 3.5);
                EXPECT_EQ(v.BrakePressureTable.at(2).BrakeKind, 2);
                // The kind is compared with case, so "pneumatic" is not recognized and gives 0,
                // but the row is kept.
                EXPECT_EQ(v.BrakePressureTable.at(3).BrakeKind, 0);
                // The short row is reported, yet its position exists in the table with a pressure
                // of 0.
                EXPECT_EQ(v.BrakePressureTable.at(4).PipePressure, 0.0);
            }},
        {"curves keep their first row", "DMList:\n1200 800\n1200.0 900\n600\nEND-DML\nV2NList:\n20 1800\nx\nEND-V2NL\n"
                                        "HTCList:\n0.5 2\nEND-HTCL\nPmaxList:\n10 500\n10 600\nEND-PML\n",
            {"Read DMList: arguments missing in line 3", "Read V2nmaxList: arguments missing in line 2"},
            [](TVehiclePhysics const &v) {
                // "1200" and "1200.0" are the same number and so the same key, and the short row
                // "600" adds nothing, which leaves one entry.
                ASSERT_EQ(v.DMList.size(), 1u);
                // The key is converted from per minute to per second, 1200 / 60 = 20, and the
                // first value, 800, stays.
                EXPECT_EQ(v.DMList.at(20.0), 800.0);
                // Here the value is converted instead, 1800 / 60 = 30, while the key 20 is used as
                // given.
                EXPECT_EQ(v.V2NList.at(20.0), 30.0);
                EXPECT_EQ(v.HTCList.at(0.5), 2.0);
                EXPECT_EQ(v.PmaxList.at(10.0), 500.0);
            }},
    });
}

} // namespace
