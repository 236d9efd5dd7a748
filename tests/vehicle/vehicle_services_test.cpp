// The vehicle's services to others: destination boards, announcements, radio stop, overhead state, failure bits and the train names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/clock_angle_values.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "resources/submodel.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/copydata_recorder.h"
#include "tests/support/tiny_wav.h"
#include "ui/subtitle_list.h"
#include "vehicle/dynamic_object.h"
#include "vehicle_support.h"

namespace {

// Every texture fetched, by name; the handle is its place in the list, from 1.
class texture_recorder : public null_renderer {
public:
    // The handle is the list size after the push, so the first texture gets 1 and 0 stays free to
    // mean "no texture". The directory is copied at the moment of the call, because the vehicle
    // changes the setting only for the duration of a request.
    texture_ref Lookup_Texture(std::string const &name, bool, int) override
    {
        fetched.push_back(name);
        directories.push_back(global_settings().textures_directory);
        return static_cast<texture_ref>(fetched.size());
    }
    std::vector<std::string> fetched;
    std::vector<std::string> directories; // the search directory at each fetch
};

class vehicle_services : public vehicle_test::vehicle_fixture {
protected:
    // The raw pointer is taken before ownership moves to the global renderer. It stays valid as
    // long as that renderer is not replaced.
    vehicle_services()
    {
        auto recorder = std::make_unique<texture_recorder>();
        textures = recorder.get();
        global_renderer() = std::move(recorder);
        global_subtitles().lines.clear();
    }
    // Subtitles and clock angles are global, so what one test leaves there would be seen by the
    // next.
    ~vehicle_services() override
    {
        global_subtitles().lines.clear();
        simulation::clock_angles = {};
    }

    // A vehicle of physics type "coach" in "dynamic/fx/", with a board sub-model.
    std::unique_ptr<TDynamicObject> coach(std::string const &name)
    {
        auto vehicle = vehicle_test::bare_vehicle(name);
        vehicle->Physics->TypeName = "coach";
        vehicle->BaseDir = "dynamic/fx/";
        // The sign points at a member of the fixture. Vehicles made in a test body, or held by a
        // derived fixture, are destroyed before it.
        vehicle->DestinationSign.Submodel = &board;
        return vehicle;
    }
    // Creates the parent directories first, because opening a stream does not create them. The
    // content is no picture, which is enough here: the recorder only notes the name and does not
    // open the file.
    static void touch(std::filesystem::path const &path)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    texture_recorder *textures = nullptr;
    TSubModel board;
};

// "kielce" has both a file for the type and a plain one, and the first wins; "radom" has only the
// plain one. The request "Kielce" finds the lower-case file. "lodz" has neither, so it returns 0
// without a fetch, while a "make:" name is passed on unchanged without a file to back it.
TEST_F(vehicle_services, a_board_name_finds_the_type_s_own_texture_first_in_the_vehicle_directory)
{
    auto vehicle = coach("c1");
    touch("dynamic/fx/kielce@coach.png");
    touch("dynamic/fx/kielce.png");
    touch("dynamic/fx/radom.png");
    // Set to something other than the vehicle's directory, so that both the temporary change and
    // its restoration can be seen.
    global_settings().textures_directory = "textures/";

    EXPECT_EQ(vehicle->DestinationSignRequest(""), 0u);
    EXPECT_NE(vehicle->DestinationSignRequest("Kielce"), 0u);
    EXPECT_NE(vehicle->DestinationSignRequest("radom"), 0u);
    EXPECT_EQ(vehicle->DestinationSignRequest("lodz"), 0u);
    EXPECT_NE(vehicle->DestinationSignRequest("make:boards/plain.py?x=1"), 0u);
    // Five requests leave three fetches, since the empty name and "lodz" do not reach the
    // renderer.
    EXPECT_EQ(textures->fetched, (std::vector<std::string>{"dynamic/fx/kielce@coach.png", "dynamic/fx/radom.png",
                                                           "make:boards/plain.py?x=1"}));
    EXPECT_EQ(textures->directories, (std::vector<std::string>(3, "dynamic/fx/")));
    EXPECT_EQ(global_settings().textures_directory, "textures/") << "restored after each request";
}

TEST_F(vehicle_services, destination_boards_take_the_sign_then_the_destination_then_a_generated_texture)
{
    touch("dynamic/fx/sign.png");
    touch("dynamic/fx/gdynia.png");
    // Declared before the vehicle under test, so it is destroyed later: that vehicle holds only a
    // raw pointer to the driver owned here.
    auto driven = coach("head");
    driven->Driver = std::make_unique<TAutoDriver>(false, driven.get(), true);
    driven->Driver->Timetable().TrainName = "IC 1234";
    auto vehicle = coach("c1");
    vehicle->ControllingDriver = driven->Driver.get();
    vehicle->DestinationSign.Script = "dynamic/fx/board.py";

    // Textures exist for both names, so the sign wins by rank. The destination is stored all the
    // same.
    vehicle->UpdateDestinationSigns("gdynia", "sign");
    EXPECT_EQ(vehicle->Destination, "gdynia");
    EXPECT_EQ(textures->fetched.back(), "dynamic/fx/sign.png");
    // The script is already set here, yet the existing destination texture is used: generation is
    // the last resort.
    vehicle->UpdateDestinationSigns("gdynia", "");
    EXPECT_EQ(textures->fetched.back(), "dynamic/fx/gdynia.png");

    struct row {
        std::string instance, parameters, expected;
    };
    std::string const base = "make:dynamic/fx/board.py?$timetable=head&_id1=IC 1234";
    // "hel" has no texture, so a name for the generator is built. The timetable parameter names
    // the driver's vehicle ("head"), not the one carrying the board, and "_id1" is the train name.
    // Instance decides "_id2": empty leaves it out, "name" gives the vehicle name, "type" the
    // physics type, and another word gives "none". Parameters of the sign come last, after an "&".
    for (row const &r : {row{"", "", base}, row{"name", "", base + "&_id2=c1"}, row{"type", "a=1", base + "&_id2=coach&a=1"},
                         row{"other", "", base + "&_id2=none"}}) {
        vehicle->DestinationSign.Instance = r.instance;
        vehicle->DestinationSign.Parameters = r.parameters;
        vehicle->UpdateDestinationSigns("hel", "");
        EXPECT_EQ(textures->fetched.back(), r.expected);
        // A handle equals the position of its fetch, so this shows that the board holds the
        // texture fetched last.
        EXPECT_EQ(vehicle->DestinationSign.DestinationBoardTexture, textures->fetched.size());
    }

    auto const fetched = textures->fetched.size();
    vehicle->UpdateDestinationSigns("none", "");
    EXPECT_EQ(vehicle->Destination, "none");
    EXPECT_EQ(textures->fetched.size(), fetched) << "\"none\" makes no board";
    vehicle->ReplaceableSkins.SkinCount = 4;
    // The same call fetched the sign earlier in this test, so the only thing holding it back now
    // is the skin count.
    vehicle->UpdateDestinationSigns("gdynia", "sign");
    EXPECT_EQ(textures->fetched.size(), fetched) << "a vehicle of four skins has no board";
}

// With neither an own nor a controlling driver, the vehicle's own name takes the timetable's place
// and the train name becomes "none".
TEST_F(vehicle_services, a_generated_board_without_a_timetable_names_the_vehicle_and_none)
{
    auto vehicle = coach("c1");
    vehicle->DestinationSign.Script = "dynamic/fx/board.py";
    vehicle->UpdateDestinationSigns("hel", "");
    EXPECT_EQ(textures->fetched.back(), "make:dynamic/fx/board.py?$timetable=c1&_id1=none");
}

// A coach with its own driver, a timetable of three stops and a separate sound file for each text,
// so that a queue can be checked by comparing buffers. "a1" to "a4" belong to the announcement
// kinds and "a5" is the chime.
class announcements : public vehicle_services {
protected:
    announcements()
    {
        // The files have to exist before the sounds further down are read from them.
        for (auto const *name : {"a1", "a2", "a3", "a4", "a5", "next", "current", "last", "head_last"}) {
            test_support::write_tiny_wav(scratch.path() / "sounds" / (std::string(name) + ".wav"));
        }
        vehicle = coach("c1");
        vehicle->Driver = std::make_unique<TAutoDriver>(true, vehicle.get(), true);
        // One signal slot is needed: with an empty list, PlayAnnouncement queues nothing.
        vehicle->DepartureSignalSounds.resize(1);
        for (int k = 1; k <= 5; ++k) {
            // The index is the announcement kind itself, so slot 0 stays as it is.
            vehicle->Announcements.Sounds[static_cast<std::size_t>(k)] = sound("a" + std::to_string(k) + ".wav");
        }
        auto &timetable = vehicle->Driver->Timetable();
        // at a pass row, the next stop after it and the last stop after that
        timetable.stop_count = 3;
        timetable.current_stop = 1;
        timetable.rows[1].announcement = sound("current.wav");
        // Rows 2 and 3 get an arrival hour and row 1 does not. That makes row 1 a pass row and row
        // 2 the next stop.
        timetable.rows[2].arrival_hour = 10;
        timetable.rows[2].announcement = sound("next.wav");
        timetable.rows[3].arrival_hour = 11;
        timetable.rows[3].announcement = sound("last.wav");
    }
    static sound_source sound(std::string const &file) { return sound_source().deserialize_text(file, 0); }
    // Reads the file again and returns its buffer. Comparing such handles relies on one file
    // giving the same handle on repeated reads, and on different files giving different ones.
    static buffer_handle id(std::string const &file) { return sound(file).main_part().buffer; }
    std::vector<buffer_handle> queued() const
    {
        std::vector<buffer_handle> result;
        for (auto const &entry : vehicle->Announcements.Queue) {
            result.push_back(entry.main_part().buffer);
        }
        return result;
    }

    std::unique_ptr<TDynamicObject> vehicle;
};

// Kind 3 queues its own text and the next stop, then carries on with text 4 and the last stop. The
// chime, if asked for, goes in front of it all.
TEST_F(announcements, the_next_stop_with_the_chime_goes_on_to_the_destination)
{
    // If loading failed and the handles were all 0, or all equal, the queue comparisons would pass
    // without proving anything.
    ASSERT_NE(id("a3.wav"), 0u);
    ASSERT_NE(id("a3.wav"), id("next.wav"));
    vehicle->PlayAnnouncement(3, true);
    EXPECT_EQ(queued(), (std::vector{id("a5.wav"), id("a3.wav"), id("next.wav"), id("a4.wav"), id("last.wav")}));
    // PlayAnnouncement appends to the queue, so it is emptied between calls.
    vehicle->Announcements.Queue.clear();
    vehicle->PlayAnnouncement(3, false);
    EXPECT_EQ(queued(), (std::vector{id("a3.wav"), id("next.wav"), id("a4.wav"), id("last.wav")}));
}

TEST_F(announcements, each_kind_names_its_stop)
{
    struct row {
        int kind;
        char const *stop;
    };
    // Kind 3 is left out because it queues two pairs. The kinds here queue one text and one stop,
    // and kind 4 taken alone is the second half of kind 3.
    for (row const r : {row{1, "next.wav"}, row{2, "current.wav"}, row{4, "last.wav"}}) {
        vehicle->Announcements.Queue.clear();
        vehicle->PlayAnnouncement(r.kind, false);
        EXPECT_EQ(queued(), (std::vector{id("a" + std::to_string(r.kind) + ".wav"), id(r.stop)})) << r.kind;
    }
}

TEST_F(announcements, nothing_is_queued_without_a_stop_sound_a_signal_slot_or_a_driver)
{
    // Row 2 is the next stop, used by kinds 1 and 3. Kind 1 then has nothing to say, while kind 3
    // loses its first pair and still announces the last stop.
    vehicle->Driver->Timetable().rows[2].announcement = sound_source{};
    vehicle->PlayAnnouncement(1, true);
    EXPECT_TRUE(queued().empty()) << "no stop sound: not even the chime";
    vehicle->PlayAnnouncement(3, true);
    EXPECT_EQ(queued(), (std::vector{id("a5.wav"), id("a4.wav"), id("last.wav")})) << "the chime waits for a stop";

    vehicle->Announcements.Queue.clear();
    vehicle->DepartureSignalSounds.clear();
    vehicle->PlayAnnouncement(4, true);
    EXPECT_TRUE(queued().empty());
    // The slot is restored before the driver is removed, so that the missing driver is the only
    // reason left for silence.
    vehicle->DepartureSignalSounds.resize(1);
    vehicle->Driver.reset();
    vehicle->PlayAnnouncement(4, true);
    EXPECT_TRUE(queued().empty());
}

// Both drivers have a timetable here. The vehicle's own would give "last.wav", so "head_last.wav"
// shows which one was read.
TEST_F(announcements, the_controlling_driver_s_timetable_is_preferred)
{
    auto head = coach("head");
    head->Driver = std::make_unique<TAutoDriver>(true, head.get(), true);
    head->Driver->Timetable().rows[0].announcement = sound("head_last.wav"); // no stops: row 0 is the last
    vehicle->ControllingDriver = head->Driver.get();
    vehicle->PlayAnnouncement(4, false);
    EXPECT_EQ(queued(), (std::vector{id("a4.wav"), id("head_last.wav")}));
}

TEST_F(vehicle_services, radio_stop_calls_the_own_driver_when_the_radio_can_take_it)
{
    struct row {
        bool fitted, radio, driver, automatic;
        bool called, subtitle;
    };
    int n = 0;
    // The first two rows differ only in the driver: an automatic one takes the call silently, a
    // manual one also gets the subtitle. The other rows lack, in turn, the fitted device, a
    // switched-on radio and a driver, and nothing happens.
    for (row const r : {row{true, true, true, true, true, false}, row{true, true, true, false, true, true},
                        row{false, true, true, false, false, false}, row{true, false, true, false, false, false},
                        row{true, true, false, false, false, false}}) {
        // Traces the row number, and the same number then makes the vehicle name unique.
        SCOPED_TRACE(n);
        auto vehicle = coach("r" + std::to_string(n++));
        vehicle->Position = {1.0, 2.0, 3.0};
        vehicle->Physics->SafetySystem.RadioStop = r.fitted;
        vehicle->Physics->RadioOn = r.radio;
        if (r.driver) {
            vehicle->Driver = std::make_unique<TAutoDriver>(r.automatic, vehicle.get(), true);
        }
        log.clear();
        global_subtitles().lines.clear();
        simulation::clock_angles.hand = 100.0;
        vehicle->RadioStop();
        // the driver that takes the call brakes its own vehicle
        EXPECT_EQ(vehicle->Physics->PendingCommand == "Emergency_brake", r.called);
        // Asserted rather than expected, because front() on an empty list is undefined.
        ASSERT_EQ(global_subtitles().lines.size(), r.subtitle ? 1u : 0u);
        if (r.subtitle) {
            auto const &line = global_subtitles().lines.front();
            EXPECT_EQ(line.text, "!! RADIO-STOP !!");
            EXPECT_EQ(line.start, 100.f); // due now, for 10 s
            // One unit of the hand is 240 s, as 360 units make a day, so 10 s is about 0.0417. The
            // tolerance covers float rounding: near 100 the values are about 0.0000076 apart, or
            // some 0.002 s.
            EXPECT_NEAR((line.end - line.start) * 240.0, 10.0, 0.01);
        }
    }
}

TEST_F(vehicle_services, the_overhead_state_sets_the_controlling_driver_s_masks)
{
    auto vehicle = coach("c1");
    TAutoDriver driver{false, nullptr, false};
    vehicle->DriverMaskBit = 4;
    vehicle->SetOverheadState(1.f); // no controlling driver: nothing
    vehicle->ControllingDriver = &driver;
    struct row {
        float overhead;
        std::array<std::uint32_t, 2> masks;
    };
    // Bit 1 stands for some other vehicle and has to survive. With this vehicle's bit 4, a
    // positive state sets both masks (1 | 4 = 5), zero sets the first and clears the second, and a
    // negative state clears both.
    driver.VehicleMasks = {1u, 1u};
    for (row const r : {row{1.f, {5u, 5u}}, row{0.f, {5u, 1u}}, row{-1.f, {1u, 1u}}}) {
        vehicle->SetOverheadState(r.overhead);
        EXPECT_EQ(driver.VehicleMasks, r.masks) << r.overhead;
    }
}

TEST_F(vehicle_services, failure_bits_shift_their_values_once_and_clearing_restores_them_exactly)
{
    auto vehicle = coach("c1");
    auto &p = *vehicle->Physics;
    p.IniCDelay = 0.3;
    p.SCDelay = 0.7;
    p.SCDDelay = 0.1;
    p.MinCP = 6.5;
    p.MinCP_B = 0.3;
    p.NotchingRelayOn = true;

    // 2 + 8 + 16 = 26. The second, identical call must not shift the values again, which would add
    // another 100000001.
    vehicle->SetDamageFlags(2 | 8 | 16);
    vehicle->SetDamageFlags(2 | 8 | 16);
    EXPECT_EQ(p.DamageFlags, 26);
    EXPECT_FALSE(p.NotchingRelayOn);
    EXPECT_DOUBLE_EQ(p.IniCDelay, 0.3 + 100000001.0) << "added once";
    EXPECT_DOUBLE_EQ(p.SCDelay, 0.7 + 100000001.0);
    EXPECT_DOUBLE_EQ(p.SCDDelay, 0.1 + 100000001.0);
    EXPECT_DOUBLE_EQ(p.MinCP, 6.5 - 100000001.0);
    EXPECT_DOUBLE_EQ(p.MinCP_B, 0.3 - 100000001.0);

    vehicle->SetDamageFlags(0);
    EXPECT_EQ(p.DamageFlags, 0);
    // Doubles near 100000001 are about 0.000000015 apart, so adding and then subtracting the shift
    // would lose the low digits of 0.3. Exact equality therefore needs the earlier value to be
    // kept and put back.
    EXPECT_EQ(p.IniCDelay, 0.3) << "exactly, not 0.3 + 100000001 - 100000001";
    EXPECT_EQ(p.SCDelay, 0.7);
    EXPECT_EQ(p.SCDDelay, 0.1);
    EXPECT_EQ(p.MinCP, 6.5);
    EXPECT_EQ(p.MinCP_B, 0.3);
}

TEST_F(vehicle_services, failure_bits_1_and_4_open_the_line_breaker_and_trip_the_converter)
{
    auto vehicle = coach("c1");
    auto &p = *vehicle->Physics;
    p.MCPN = 4;
    p.LineBreakerClosed = true;
    p.ConverterStart = 0;
    // Bit 4 alone, with no converter start, must leave the overload untripped. The call further
    // down repeats it with a start, so the two results differ by that value alone.
    vehicle->SetDamageFlags(4);
    EXPECT_FALSE(p.ConverterOverloadTripped) << "no converter start: no overload";
    p.ConverterStart = 1;
    vehicle->SetDamageFlags(1 | 4);
    EXPECT_TRUE(p.ConverterOverloadTripped);
    EXPECT_FALSE(p.LineBreakerClosed);
    EXPECT_TRUE(p.MotorOverloadTripped);
    EXPECT_EQ(p.DamageFlags, 5);
}

TEST_F(vehicle_services, train_names_go_out_in_registry_order_ended_by_none)
{
    for (auto const *name : {"loco", "coach1", "coach2", "wagon"}) {
        auto vehicle = vehicle_test::bare_vehicle(name);
        if (std::string(name) != "coach1") {
            // Built while the local pointer still owns the vehicle; the insert below moves it
            // away. "coach1" is the one left without a driver.
            vehicle->Driver = std::make_unique<TAutoDriver>(false, vehicle.get(), false);
        }
        simulation::vehicles().insert(std::move(vehicle), name);
    }
    using sent = std::vector<std::pair<std::string, int>>;
    {
        // Kept in its own block, so that this recorder is gone before the second one is created.
        test_support::copydata_recorder recorder;
        simulation::vehicles().send_train_names(false);
        EXPECT_EQ(recorder.texts(), (sent{{"loco", 6}, {"coach1", 6}, {"coach2", 6}, {"wagon", 6}, {"none", 6}}));
    }
    test_support::copydata_recorder recorder;
    // With true, only vehicles with a driver are sent, so "coach1" drops out. The order and the
    // closing "none" stay the same.
    simulation::vehicles().send_train_names(true);
    EXPECT_EQ(recorder.texts(), (sent{{"loco", 6}, {"coach2", 6}, {"wagon", 6}, {"none", 6}}));
}

} // namespace
