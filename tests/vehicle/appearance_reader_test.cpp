// The appearance file: include parameters, skins, the models, locations and internal-data keys, the after-file steps.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "appearance_support.h"
#include "audio/openal_renderer.h"
#include "resources/model3d.h"

namespace {

using test_support::appearance_test;

// Checks what reading an appearance file leaves in a vehicle. Most cases pass load() a text with
// some of the models, locations, sounds and internaldata sections; it writes the text as t.mmd,
// reads it at once, and the case compares fields and logged lines. Skins, physics values and files
// on disk steer the result, so they are set up before the load. Later cases look at the steps that
// run after the text, at missing files and at errors that stop the reading early. The last one
// leaves the scratch tree and reads the demo vehicles from the content folder.
TEST_F(appearance_test, the_file_is_read_as_an_include_of_name_type_and_skin)
{
    // p1 is the vehicle name "v1", p2 the type "t" and p3 the skin. The skin "Sk" comes out in
    // lower case, and the script name gets the vehicle's folder in front.
    load("internaldata: destinationsignbackground: (p1) pydestinationsign: { (p3).py instance: (p2) }", "Sk");
    EXPECT_EQ(vehicle->DestinationSign.Background, "v1");
    EXPECT_EQ(vehicle->DestinationSign.Script, "dynamic/mmd/sk.py");
    EXPECT_EQ(vehicle->DestinationSign.Instance, "t");
}

TEST_F(appearance_test, skins_are_taken_from_bars_or_numbered_files)
{
    scratch.write("dynamic/mmd/s,1.tga", "x");
    scratch.write("dynamic/mmd/x,1.tga", "x");
    // x exists both as an image and as a material file, so its row below shows that the .mat is
    // chosen.
    scratch.write("dynamic/mmd/x,1.mat", "x");
    struct row {
        char const *skin;
        int count;
        char const *first;
    };
    // A bar list holds at most four skins, so the fifth is dropped, and an empty part ends the
    // list, so "a||b" keeps only a. A name without numbered files counts as zero skins, yet still
    // sits in the first slot.
    row const rows[]{{"a|b|c|d|e", 4, "a"},
                     {"a||b", 1, "a"},
                     {"s", 1, "dynamic/mmd/s,1.tga"},
                     {"x", 1, "dynamic/mmd/x,1.mat"},
                     {"nofile", 0, "nofile"}};
    for (auto const &r : rows) {
        // A new vehicle for each row keeps the skins of one row from showing up in the next.
        auto target = make_vehicle();
        load("models: parts.t3d endmodels", r.skin, target.get());
        auto const &skins = target->ReplaceableSkins;
        EXPECT_EQ(skins.SkinCount, r.count) << r.skin;
        EXPECT_EQ(global_renderer()->Material_Data(skins.Skins[0]).name, r.first) << r.skin;
        EXPECT_EQ(skins.RenderFlags, 0x30300030) << r.skin;
    }
}

TEST_F(appearance_test, a_second_skin_with_alpha_adds_its_render_flag_and_none_loads_no_skin)
{
    scratch.write("dynamic/mmd/k,1.mat", "texture1: demo/brick\n");
    // The fixture's renderer reports alpha for a material name containing ",2", so it is this
    // file's name that makes the second skin transparent.
    scratch.write("dynamic/mmd/k,2.mat", "texture1: demo/glass\n");
    load("models: parts.t3d# endmodels", "k");
    EXPECT_EQ(vehicle->ReplaceableSkins.SkinCount, 2);
    // The second skin adds its own bits to the value that skins without alpha give.
    EXPECT_EQ(vehicle->ReplaceableSkins.RenderFlags, 0x30300030 | 0x02020002);

    auto bare = make_vehicle();
    load("models: parts.t3d# endmodels", "none", bare.get());
    EXPECT_EQ(bare->ReplaceableSkins.SkinCount, 1); // from the '#'
    EXPECT_EQ(bare->ReplaceableSkins.Skins[0], 0);
    ASSERT_NE(bare->Model, nullptr);
    // The '#' is a mark on the model name and is not kept in the stored file name.
    EXPECT_EQ(bare->ModelFileName, "dynamic/mmd/parts.t3d");
}

TEST_F(appearance_test, model_keys_fill_their_fields)
{
    load("models: parts.t3d\n"
         "animations: 1 -1\n"
         "brakemode: brakelever loadmode: nothing\n"
         "coupleradapter: \\tabor\\a 0.5 0.2\n"
         "attachments: { plain.t3d missing.t3d [plain.t3d plain.t3d] }\n"
         "loads: coal: plain.t3d coal: other.t3d }\n"
         "pistonfactors: 1 2\n"
         "animpendulumprefix: pend pendulumamplitude: 0.3\n"
         "animations: 2 -1\n"
         "lowpolyinterior: plain.t3d\n"
         "endmodels");
    EXPECT_NE(vehicle->BrakeModeSubmodel, nullptr);
    // The model has no submodel called "nothing", and the field is simply left null.
    EXPECT_EQ(vehicle->LoadModeSubmodel, nullptr);
    // The leading separator is dropped and backslashes become forward slashes.
    EXPECT_EQ(vehicle->CouplerAdapterModel, "tabor/a");
    EXPECT_FLOAT_EQ(vehicle->CouplerAdapterParams[0], 0.5f);
    EXPECT_FLOAT_EQ(vehicle->CouplerAdapterParams[1], 0.2f);
    // The missing file adds nothing and the bracketed group counts as one choice, so four names
    // give two attachments.
    EXPECT_EQ(vehicle->Attachments.size(), 2u);
    // Coal is listed twice, and the first entry stays.
    EXPECT_EQ(vehicle->LoadModelNames.at("coal"), "plain.t3d");
    EXPECT_EQ(vehicle->Physics->PistonFactorsMode, 4);
    // One prefix binds several submodels, and each slot has to be filled and marked as animated.
    for (auto *part : vehicle->PendulumSubmodels) {
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part->flags & submodel_flags::animated, 0u);
    }
    EXPECT_DOUBLE_EQ(vehicle->PendulumAmplitude, 0.3);
    EXPECT_EQ(vehicle->AnimationTotal, 1); // the second count line is skipped with its numbers
    EXPECT_NE(vehicle->InteriorModel, nullptr);
    // The name no longer says parts.t3d, because a model read later in the section has replaced
    // it.
    EXPECT_EQ(vehicle->ModelFileName, "dynamic/mmd/plain.t3d");

    // In the text above the prefix was followed by pendulumamplitude:, which took effect. Another
    // key in that place is swallowed, so the interior is not loaded.
    auto other = make_vehicle();
    load("models: parts.t3d animpendulumprefix: pend lowpolyinterior: plain.t3d endmodels", "none", other.get());
    EXPECT_EQ(other->InteriorModel, nullptr); // the word after the prefix is no key
}

TEST_F(appearance_test, paths_that_leave_the_data_tree_are_refused)
{
    // The file really exists where the relative path leads, so a null model means that the path
    // was refused and not that the file was absent.
    scratch.write("outside.t3d", test_support::read_file(scratch.path() / "dynamic/mmd/plain.t3d"));
    load("models: ../../outside.t3d lowpolyinterior: /etc/x attachments: { ../../outside.t3d } "
         "coupleradapter: ../a 1 1 endmodels",
         "../s");
    EXPECT_EQ(vehicle->Model, nullptr);
    EXPECT_EQ(vehicle->InteriorModel, nullptr);
    EXPECT_TRUE(vehicle->Attachments.empty());
    EXPECT_EQ(vehicle->ReplaceableSkins.Skins[0], 0);
    EXPECT_TRUE(vehicle->CouplerAdapterModel.empty());
    auto const lines = logged();
    // One line for each refused path: the model, the interior, the attachment, the coupler adapter
    // and the skin.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](std::string const &line) { return line.starts_with("Bad file: "); }),
              5);
}

TEST_F(appearance_test, locations_make_door_motor_and_bogie_entries)
{
    // The word "both" makes two door entries, "left" one and the unknown "nowhere" none, which
    // gives three entries from three positions.
    load("locations: doors: 1.5 both -2 left 3 nowhere end tractionmotors: 2 -2 end bogies: 5 end endlocations");
    auto const &doors = vehicle->DoorSounds;
    ASSERT_EQ(doors.size(), 3u);
    EXPECT_EQ(doors[0].Side, 1);
    // x is half the vehicle width of 3.0, y half the height of 4.2, and z the position from the
    // file with its sign turned.
    EXPECT_EQ(doors[0].Open.get_offset(), glm::vec3(1.5f, 2.1f, -1.5f));
    EXPECT_EQ(doors[1].Side, 0);
    EXPECT_EQ(doors[1].Permit.get_offset(), glm::vec3(-1.5f, 2.f, -1.5f));
    EXPECT_EQ(doors[2].Side, 1);
    ASSERT_EQ(vehicle->DepartureSignalSounds.size(), 3u); // the unknown side still has a slot
    // With no known side the signal stays on the centre line, x 0, at the given position.
    EXPECT_EQ(vehicle->DepartureSignalSounds[2].Position, glm::vec3(0.f, 3.f, -3.f));

    // The three motor lists are built from the same positions, so 2 and -2 turn up in each of them
    // as z -2 and 2.
    for (auto const *list :
         {&vehicle->TractionMotorSounds, &vehicle->TractionAcMotorSounds, &vehicle->MotorBlowerSounds}) {
        ASSERT_EQ(list->size(), 2u);
        EXPECT_FLOAT_EQ((*list)[0].get_offset().z, -2.f);
        EXPECT_FLOAT_EQ((*list)[1].get_offset().z, 2.f);
        EXPECT_FLOAT_EQ((*list)[0].get_range(), 50.f);
    }
    EXPECT_EQ(vehicle->TractionMotorSounds[0].placement, 3);
    EXPECT_EQ(vehicle->MotorBlowerSounds[0].placement, 2);
    ASSERT_EQ(vehicle->OuterNoiseSounds.size(), 1u);
    EXPECT_EQ(vehicle->OuterNoiseSounds[0].placement, 3);
    EXPECT_FLOAT_EQ(vehicle->OuterNoiseSounds[0].get_range(), 200.f);
    // A bogie entry feeds the outer noise, and its position 5 becomes z -5 like the others.
    EXPECT_FLOAT_EQ(vehicle->OuterNoiseSounds[0].get_offset().z, -5.f);
}

TEST_F(appearance_test, internal_data_keys_fill_their_fields)
{
    // Saved before the load, because the file has no value for this element and it must come
    // through unchanged.
    auto const spare_shake = vehicle->ShakeParams[1];
    load("internaldata:\n"
         "cab0model: x cab1model: none jointcabs: yes destinationsignbackground: Red\n"
         "mechspring: 100 0.5 1 2 3 4 5 6\n"
         "enginespring: 60 120 3 180 5\n"
         "cablight: 0 0 0 255 128 0 0 0 0\n"
         "soundproofing: -1 0.25 1 1 1 1  1 1 1 1 1 1  1 1 1 1 1 1  1 1 1 1 1 1  1 1 1 1 1 4\n"
         "pydestinationsign: { s.py instance: Name parameters: a=1 background: blue update: 5 }\n");
    EXPECT_EQ(vehicle->CabModels, 2);
    EXPECT_TRUE(vehicle->JointCabs);
    EXPECT_DOUBLE_EQ(vehicle->MechSpring.stiffness, 100.0);
    EXPECT_DOUBLE_EQ(vehicle->MechSpring.damping, 0.5);
    auto const &shake = vehicle->ShakeParams;
    // The six numbers after stiffness and damping are not stored in file order: 1 to 4 go to
    // elements 3 to 6, then 5 goes to element 0 and 6 to element 2.
    EXPECT_EQ((std::array<double, 7>{5, spare_shake, 6, 1, 2, 3, 4}), shake);
    // The second and fourth values are divided by 60, so 120 becomes 2 and 180 becomes 3; the
    // others are kept as written.
    EXPECT_EQ((std::array<float, 5>{60.f, 2.f, 3.f, 3.f, 5.f}), vehicle->EngineSpringParams);
    // Nine numbers are given and the middle three are used, scaled from 255 to 1: 128 / 255 is
    // about 0.502.
    EXPECT_NEAR(vehicle->CabLightColor.x, 1.f, 1e-6f);
    EXPECT_NEAR(vehicle->CabLightColor.y, 0.502f, 1e-3f);
    EXPECT_EQ(vehicle->CabLightColor.z, 0.f);
    EXPECT_FLOAT_EQ(vehicle->SoundProofing[0][0], 1.f); // -1 keeps the default
    // The square root of the given value is stored, so 0.25 becomes 0.5. The closing 4 would give
    // 2 and is held at 1.
    EXPECT_FLOAT_EQ(vehicle->SoundProofing[0][1], 0.5f);
    EXPECT_FLOAT_EQ(vehicle->SoundProofing[4][5], 1.f); // clamped
    auto const &sign = vehicle->DestinationSign;
    EXPECT_EQ(sign.Script, "dynamic/mmd/s.py");
    EXPECT_EQ(sign.Instance, "name");
    EXPECT_EQ(sign.Parameters, "a=1");
    // The background inside the sign block comes later in the text and replaces the Red set
    // earlier.
    EXPECT_EQ(sign.Background, "blue");
}

TEST_F(appearance_test, after_the_file_defaults_and_offsets_are_filled_in)
{
    // The engine sound has no offset while the compressor has one, which lets the checks below
    // tell a filled-in offset from one given in the file.
    load("sounds: engine: e.wav 0 1 0 1 0 compressor: { soundmain: c.wav offset: [1 2 3] } endsounds\n"
         "internaldata: relay: r.wav\n");
    EXPECT_TRUE(was_logged("Animations tag is missing from the .mmd file \"dynamic/mmd/t.mmd\""));
    // Goes from a sound's main part through the audio renderer's buffer to the file it was loaded
    // from.
    auto const file = [](sound_source const &sound) { return global_audio().buffer(sound.main_part().buffer).path; };
    EXPECT_EQ(file(vehicle->SoundNoResistorPosition), "sounds/wejscie_na_bezoporow.wav");
    EXPECT_EQ(file(vehicle->SoundSecondArrangement), "sounds/wescie_na_drugi_uklad.wav");
    EXPECT_EQ(file(vehicle->SoundUnbrake), "sounds/[1007]estluz.wav");
    EXPECT_EQ(file(vehicle->SoundRelay), "sounds/r.wav"); // a sound the file gave stays
    EXPECT_EQ(file(vehicle->CouplerSounds[1].BufferClamp), "sounds/bufferclamp_default.wav");
    EXPECT_EQ(file(vehicle->CouplerSounds[0].CouplerStretch), "sounds/couplerstretch_default.wav");
    EXPECT_EQ(file(vehicle->SoundCurve), "sounds/curve.wav");
    // There is no default for the loud clamp, so it stays empty while the plain one is filled.
    EXPECT_TRUE(vehicle->CouplerSounds[1].BufferClampLoud.empty());
    EXPECT_FLOAT_EQ(vehicle->SoundWheelFlat.frequency_factor, 0.23f);
    EXPECT_EQ(vehicle->SoundWheelFlat.owner, vehicle.get());
    // Sounds left without an offset move to the middle of the vehicle at half its height, 4.2 / 2
    // = 2.1.
    EXPECT_EQ(vehicle->SoundEngine.get_offset(), glm::vec3(0.f, 2.1f, 0.f));
    EXPECT_EQ(vehicle->SoundRelay.get_offset(), glm::vec3(0.f, 2.1f, 0.f));
    EXPECT_EQ(vehicle->SoundBattery.get_offset(), glm::vec3(0.f, 2.1f, 0.f));
    // An offset given in the file is left alone.
    EXPECT_EQ(vehicle->SoundCompressor.get_offset(), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(vehicle->SoundHorn1.get_offset(), glm::vec3(0.f)); // not in the list
    // The coupler sounds of an end all sit at that end: half the length of 16 gives z 8 for end 0
    // and -8 for end 1.
    for (auto *sound : vehicle->CouplerSounds[0].all()) {
        EXPECT_EQ(sound->get_offset(), glm::vec3(0.f, 1.f, 8.f));
    }
    EXPECT_EQ(vehicle->CouplerSounds[1].AdapterRemove.get_offset(), glm::vec3(0.f, 1.f, -8.f));

    auto road = make_vehicle();
    // Category 2 gets no default for this sound, unlike the fixture's category 1.
    road->Physics->Category = 2;
    load("", "none", road.get());
    EXPECT_TRUE(road->SoundUnbrake.empty());
    auto unpowered = make_vehicle();
    // Without power the two motor circuit sounds are left out, but the brake release default still
    // comes, so the two conditions are separate.
    unpowered->Physics->PWR = 0.0;
    load("", "none", unpowered.get());
    EXPECT_TRUE(unpowered->SoundNoResistorPosition.empty());
    EXPECT_TRUE(unpowered->SoundSecondArrangement.empty());
    EXPECT_FALSE(unpowered->SoundUnbrake.empty());
}

TEST_F(appearance_test, a_missing_file_is_reported_and_the_prefixes_are_restored)
{
    // Called directly because load() would first write the file that has to be absent here.
    vehicle->LoadAppearance("absent", "none");
    EXPECT_TRUE(was_logged("Failed to load appearance data for vehicle v1"));
    EXPECT_EQ(vehicle->Model, nullptr);
    EXPECT_EQ(global_settings().textures_directory, "textures/");
    EXPECT_TRUE(global_settings().data_directory.empty());

    // The directories must also be restored after a good read, which in addition leaves both the
    // outer model and the interior prepared.
    load("models: parts.t3d lowpolyinterior: plain.t3d endmodels");
    EXPECT_EQ(global_settings().textures_directory, "textures/");
    EXPECT_TRUE(global_settings().data_directory.empty());
    EXPECT_NE(vehicle->Model->flags & model_flags::prepared, 0u);
    EXPECT_NE(vehicle->InteriorModel->flags & model_flags::prepared, 0u);
}

TEST_F(appearance_test, keyframe_block_errors_end_the_file_and_keep_what_was_read)
{
    struct row {
        char const *block;
        char const *error;
    };
    // The rows cover an unknown part, a missing file, a path with "..", a wrong input count, an
    // unknown input name, a stray word after a complete entry and a block that does not start with
    // node. A bad index, in contrast, only drops its own entry.
    row const rows[]{{"node nothing anims/swing 1 door 0 1", "Invalid submodel binding"},
                     {"node wiper anims/none 1 door 0 1", "Animation file not found"},
                     {"node wiper ../anims/swing 1 door 0 1", "Animation file not found"},
                     {"node wiper anims/swing 3 door 0 1", "Invalid input count"},
                     {"node wiper anims/swing 1 lever 0 1", "invalid unordered_map<K, T> key"},
                     {"node wiper anims/swing 1 door 0 1 wiper", "Unexpected token"},
                     {"wiper", "Unexpected token"}};
    for (auto const &r : rows) {
        auto target = make_vehicle();
        // The second models section is a probe: if reading went on after the error, the model name
        // would change to plain.t3d.
        load(std::string("models: parts.t3d animations: 1 -1 endmodels animations: ") + r.block +
                 " endanimations models: plain.t3d endmodels",
             "none", target.get());
        EXPECT_TRUE(was_logged(std::string("Bad model: ") + r.error + " in \"dynamic/mmd/t.mmd\"")) << r.block;
        EXPECT_EQ(target->ModelFileName, "dynamic/mmd/parts.t3d") << "the file ends at the error";
        EXPECT_FALSE(target->SoundUnbrake.empty()) << "the after-file steps run";
        EXPECT_EQ(global_settings().data_directory, "");
    }
}

} // namespace

namespace {

// The demo vehicles, read from the content folder as the demo world reads them.
TEST_F(appearance_test, the_demo_vehicles_read_without_a_complaint)
{
    // The reset needs its own statement. A plain assignment would create the new object first and
    // destroy the old one after it, and going back to the starting folder would then undo the
    // change.
    directory.reset(); // back where the fixture began, then into the content folder
    directory = std::make_unique<test_support::working_directory>(std::filesystem::path(ZQ_SOURCE_DIR) / "content");
    // The fixture points at the scratch folder, and load() writes its own file there, so the demo
    // cases set BaseDir and call LoadAppearance themselves.
    vehicle->BaseDir = "dynamic/demo/";
    vehicle->Physics->H = 4.3;
    vehicle->LoadAppearance("demo_loco", "demo_loco");
    for (auto const &line : logged()) {
        EXPECT_EQ(line.find("Bad"), std::string::npos) << line;
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    }
    EXPECT_EQ(vehicle->AnimationTotal, 10);
    EXPECT_EQ(vehicle->ReplaceableSkins.SkinCount, 2);
    // The same value as for a second skin with alpha in the scratch tree, so the demo skins are
    // seen as transparent too.
    EXPECT_EQ(vehicle->ReplaceableSkins.RenderFlags, 0x30300030 | 0x02020002);
    EXPECT_EQ(vehicle->KeyframeAnimations.size(), 1u);
    EXPECT_EQ(vehicle->DoorSounds.size(), 4u);
    EXPECT_EQ(vehicle->TractionMotorSounds.size(), 2u);
    EXPECT_EQ(vehicle->OuterNoiseSounds.size(), 2u);
    EXPECT_NEAR(pantograph(0).Location[0], 3.5, 1e-5);
    EXPECT_NEAR(pantograph(1).Location[0], -3.5, 1e-5);
    EXPECT_NEAR(pantograph(0).Location[1], 4.1, 1e-5);
    // Pantograph records bind their parts through Slots and the other records through Submodel, so
    // each is checked at the place it uses.
    for (auto const &r : vehicle->Animations) {
        EXPECT_NE(r.Updater == &TDynamicObject::UpdatePantograph ? r.Slots[0] : r.Submodel, nullptr);
    }

    auto wagon = make_vehicle();
    wagon->BaseDir = "dynamic/demo/";
    wagon->LoadAppearance("demo_wagon", "none");
    EXPECT_EQ(wagon->AnimationTotal, 4);
    EXPECT_NE(wagon->GetSubmodel(wagon->Model, "endsignal22_on"), nullptr);
    EXPECT_FALSE(wagon->CouplerSounds[0].CouplerAttach.empty());

    auto coach = make_vehicle();
    coach->BaseDir = "dynamic/demo/";
    coach->LoadAppearance("demo_coach", "none");
    EXPECT_EQ(coach->AnimationTotal, 6); // four wheels, two doors
    // Stops here if there is no interior, since the loop below searches in it.
    ASSERT_NE(coach->InteriorModel, nullptr);
    for (auto const *section : {"cab1", "korytarz1", "przedzial1", "przedzial2"}) {
        EXPECT_NE(coach->GetSubmodel(coach->InteriorModel, section), nullptr) << section;
    }
    for (auto const *part : {"endtab1_on", "endtab2_on", "endsignal12_on", "door2"}) {
        EXPECT_NE(coach->GetSubmodel(coach->Model, part), nullptr) << part;
    }
    EXPECT_EQ(coach->DoorSounds.size(), 4u);
    // Goes through the log once more, because the wagon and the coach were read after the first
    // pass.
    for (auto const &line : logged()) {
        EXPECT_EQ(line.find("Bad"), std::string::npos) << line;
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    }
}

} // namespace
