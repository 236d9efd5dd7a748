// The command catalogue's rows, kinds, flags and lookups, and the driver's command-reason labels.
#include "core/command_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "core/driver_command_reason.h"
#include "core/key_names.h"

namespace {

// Checks the command catalogue as a table of 347 rows indexed by id, and the driver's reason
// labels as a separate lookup. The expected recipient of a row comes from its id range here, so
// the table is compared with a rule and not with a copy of itself. Lookups are tried from id to
// row and from name to id, and a second listing of id and name pairs confirms the numbering. Two
// globals read the tables before main runs, and a later test compares what they got.
command_recipient expected_kind(int id) {
    if (id >= 127 && id <= 137) {
        return recipient_kind::camera;
    }
    if ((id >= 319 && id <= 325) || id >= 329) {
        return recipient_kind::simulation;
    }
    return recipient_kind::vehicle;
}

// Read while another file's globals are still being built, as registrations do.
std::string const name_at_static_init = std::string(command_catalog()[346].name);
// Both globals copy the text into their own strings during static initialisation. The order in
// which globals of different source files are built is not specified, so a table that was an
// ordinary global elsewhere might still be empty at this point.
std::string const key_at_static_init = std::string(key_name(327));

// Walks the table by position, so a row inserted or removed in the middle shifts the later ids and
// shows up as a wrong kind or a wrong held id.
TEST(command_catalog, RowsHaveUniqueNamesKindsByIdRangeAndFourHeldCommands) {
    auto const &rows = command_catalog();
    // Must stop the test on failure, because the loop below indexes rows up to 346 without a
    // further check.
    ASSERT_EQ(rows.size(), 347u);
    std::set<std::string_view> names;
    std::set<int> held;
    for (int id = 0; id < 347; ++id) {
        auto const &row = rows[static_cast<std::size_t>(id)];
        EXPECT_FALSE(row.name.empty()) << id;
        names.insert(row.name);
        EXPECT_EQ(row.kind, expected_kind(id)) << id << " " << row.name;
        // A flag is either 0 or exactly 1 here. Rows with a non-zero flag are gathered so that the
        // whole set can be compared at once, which catches a missing held command as well as an
        // extra one.
        if (row.flag != 0) {
            EXPECT_EQ(row.flag, 1u) << id;
            held.insert(id);
        }
    }
    // The set drops repeats, so two rows sharing a name would leave fewer than 347 entries.
    EXPECT_EQ(names.size(), 347u);
    // These are the increase and decrease commands of the independent brake (14, 16) and the train
    // brake (23, 24). The fast variants 15 and 17 are not held.
    EXPECT_EQ(held, (std::set<int>{14, 16, 23, 24}));
}

// Goes from name to id and then from that id back to the row, so an error in either direction
// shows.
TEST(command_catalog, NamesAndIdsAgree) {
    struct named_row {
        command_id id;
        char const *name;
        std::uint32_t flag;
    };
    // The picks sit mostly at borders: 15 lies between the held ids 14 and 16, 127 and 137 are the
    // ends of the camera range, 326 and 328 enclose the vehicle ids between two simulation ranges,
    // and 346 is the last row.
    named_row const rows[] = {
        {13, "mucurrentindicatorothersourceactivate", 0},
        {15, "independentbrakeincreasefast", 0},
        {23, "trainbrakeincrease", 1},
        {127, "viewturn", 0},
        {137, "movedown", 0},
        {319, "globalradiostop", 0},
        {326, "vehiclemoveforwards", 0},
        {328, "vehicleboost", 0},
        {330, "focuspauseset", 0},
        {346, "quitsimulation", 0},
    };
    for (auto const &row : rows) {
        EXPECT_EQ(find_command_id(row.name), row.id) << row.name;
        auto const *info = find_command(row.id);
        // The pointer is dereferenced next, so a missing row has to end the test here.
        ASSERT_NE(info, nullptr) << row.id;
        EXPECT_EQ(info->name, row.name);
        EXPECT_EQ(info->flag, row.flag) << row.name;
    }
}

TEST(command_catalog, IdsOutsideTheTableAndUnknownNamesNameNoCommand) {
    EXPECT_EQ(find_command(-1), nullptr);
    // The last valid id is 346, so 347 is the first one past the end.
    EXPECT_EQ(find_command(347), nullptr);
    EXPECT_EQ(find_command_id("nosuchcommand"), -1);
    EXPECT_EQ(find_command_id(""), -1);
    EXPECT_EQ(find_command_id("TrainBrakeIncrease"), -1); // names are lower case, compared exactly
}

TEST(command_catalog, DefaultKeyboardBindingTableAgreesWithTheNumbering) {
    // The driving keyboard defaults name every command by id and by name: an independent
    // listing of the same numbering.
    std::istringstream pairs(R"(0 aidriverenable
1 aidriverdisable
3 mastercontrollerincrease
4 mastercontrollerincreasefast
5 mastercontrollerdecrease
6 mastercontrollerdecreasefast
8 secondcontrollerincrease
9 secondcontrollerincreasefast
10 secondcontrollerdecrease
11 secondcontrollerdecreasefast
13 mucurrentindicatorothersourceactivate
14 independentbrakeincrease
15 independentbrakeincreasefast
16 independentbrakedecrease
17 independentbrakedecreasefast
19 independentbrakebailoff
23 trainbrakeincrease
24 trainbrakedecrease
26 trainbrakecharging
27 trainbrakerelease
28 trainbrakefirstservice
29 trainbrakeservice
30 trainbrakefullservice
31 trainbrakehandleoff
32 trainbrakeemergency
33 trainbrakebasepressureincrease
34 trainbrakebasepressuredecrease
35 trainbrakebasepressurereset
36 trainbrakeoperationtoggle
37 manualbrakeincrease
38 manualbrakedecrease
39 alarmchaintoggle
42 wheelspinbrakeactivate
43 sandboxactivate
47 reverserincrease
48 reverserdecrease
53 waterpumpbreakertoggle
56 waterpumptoggle
59 waterheaterbreakertoggle
62 waterheatertoggle
65 watercircuitslinktoggle
68 fuelpumptoggle
71 oilpumptoggle
74 linebreakertoggle
77 convertertoggle
80 convertertogglelocal
81 converteroverloadrelayreset
82 compressortoggle
85 compressortogglelocal
89 motoroverloadrelaythresholdtoggle
92 motoroverloadrelayreset
96 notchingrelaytoggle
97 epbrakecontroltoggle
98 trainbrakeoperationmodeincrease
99 trainbrakeoperationmodedecrease
100 brakeactingspeedincrease
101 brakeactingspeeddecrease
105 brakeloadcompensationincrease
106 brakeloadcompensationdecrease
107 mubrakingindicatortoggle
108 alerteracknowledge
110 hornlowactivate
111 hornhighactivate
112 whistleactivate
113 radiotoggle
116 radiochannelincrease
117 radiochanneldecrease
118 radiostopsend
121 radiostoptest
122 radiocall3send
125 cabchangeforward
126 cabchangebackward
132 moveleft
133 moveright
134 moveforward
135 moveback
136 moveup
137 movedown
138 nearestcarcouplingincrease
139 nearestcarcouplingdisconnect
140 nearestcarcoupleradapterattach
141 nearestcarcoupleradapterremove
142 occupiedcarcouplingdisconnect
144 doortoggleleft
145 doortoggleright
146 doorpermitleft
147 doorpermitright
148 doorpermitpresetactivatenext
149 doorpermitpresetactivateprevious
152 dooropenall
155 doorcloseall
157 doormodetoggle
159 departureannounce
160 doorlocktoggle
161 pantographcompressorvalvetoggle
164 pantographcompressoractivate
165 pantographtogglefront
166 pantographtogglerear
171 pantographlowerall
172 pantographselectnext
173 pantographselectprevious
174 pantographtoggleselected
179 heatingtoggle
182 lightspresetactivatenext
183 lightspresetactivateprevious
184 headlighttoggleleft
187 headlighttoggleright
190 headlighttoggleupper
193 redmarkertoggleleft
196 redmarkertoggleright
199 headlighttogglerearleft
202 headlighttogglerearright
205 headlighttogglerearupper
208 redmarkertogglerearleft
211 redmarkertogglerearright
214 redmarkerstoggle
215 endsignalstoggle
216 headlightsdimtoggle
219 motorconnectorsopen
221 motordisconnect
222 interiorlighttoggle
225 interiorlightdimtoggle
231 instrumentlighttoggle
234 dashboardlighttoggle
237 timetablelighttoggle
240 generictoggle0
241 generictoggle1
242 generictoggle2
243 generictoggle3
244 generictoggle4
245 generictoggle5
246 generictoggle6
247 generictoggle7
248 generictoggle8
249 generictoggle9
250 batterytoggle
256 motorblowerstogglefront
257 motorblowerstogglerear
258 motorblowersdisableall
321 timejumplarge
322 timejumpsmall
326 vehiclemoveforwards
327 vehiclemovebackwards
328 vehicleboost
329 debugtoggle
331 pausetoggle
)");
    // Extraction skips white space, so line breaks and blanks both separate the fields. Ids absent
    // from the listing, such as 2 and 7, are not checked here.
    int id = 0;
    std::string name;
    int count = 0;
    while (pairs >> id >> name) {
        auto const *info = find_command(id);
        ASSERT_NE(info, nullptr) << id;
        EXPECT_EQ(info->name, name) << id;
        ++count;
    }
    // The loop also ends quietly at the first entry whose id is not a number. The count makes such
    // an early stop fail instead of passing with fewer rows compared.
    EXPECT_EQ(count, 146);
}

TEST(command_catalog, UsableFromStaticInitialisersOfOtherFiles) {
    EXPECT_EQ(name_at_static_init, "quitsimulation");
    EXPECT_EQ(key_at_static_init, "num_7");
}

TEST(driver_command_reason, LabelsByCode) {
    EXPECT_EQ(driver_command_reason_label(driver_command_reason::none), "");
    EXPECT_EQ(driver_command_reason_label(driver_command_reason::end_of_track), "End of track");
    EXPECT_EQ(driver_command_reason_label(driver_command_reason::command), "A command");
    EXPECT_EQ(driver_command_reason_label(driver_command_reason::radiostop), "Radiostop");
    EXPECT_EQ(driver_command_reason_label(driver_command_reason::error), "Error");
    // Pins the number behind the enumerator, so that inserting a reason before it is noticed.
    EXPECT_EQ(static_cast<int>(driver_command_reason::radiostop), 10);
    // Codes 13 and -1 yield the same empty label as none, so a caller cannot tell them apart by
    // the text.
    EXPECT_EQ(driver_command_reason_label(static_cast<driver_command_reason>(13)), "");
    EXPECT_EQ(driver_command_reason_label(static_cast<driver_command_reason>(-1)), "");
}

} // namespace
