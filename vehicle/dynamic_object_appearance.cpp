// TDynamicObject::LoadAppearance: the .mmd reader's models, skins, locations, internal data and after-file steps.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "vehicle/appearance_reader.h"
#include "vehicle/vehicle_animation.h"

namespace {

constexpr char const *default_texture_prefix = "textures/";

// Whatever way the reader leaves, the next load sees the default prefixes again.
class prefix_guard {
public:
    // The data directory is set for the guard's lifetime. The textures directory is left alone
    // here, because the readers switch it as they go.
    explicit prefix_guard(std::string const &base) { global_settings().data_directory = base; }
    ~prefix_guard()
    {
        global_settings().textures_directory = default_texture_prefix;
        global_settings().data_directory.clear();
    }
    // A copy would reset the shared prefixes when it was destroyed, while the load was still
    // running.
    prefix_guard(prefix_guard const &) = delete;
    prefix_guard &operator=(prefix_guard const &) = delete;
};

void set_texture_prefix(std::string const &prefix) { global_settings().textures_directory = prefix; }

// A model named by the file, relative to the vehicle's directory.
std::string model_name(std::string name)
{
    // Backslashes are converted first, so that a leading one is then removed as a slash.
    replace_backslashes(name);
    erase_leading_slashes(name);
    return name;
}

int skin_alpha_flags(material_ref skin, int index)
{
    // One flag word for each of the four skin slots; the word for slot n is the first one shifted
    // left by n bits. The index must be 0 to 3.
    static constexpr int flags[4]{0x01010001, 0x02020002, 0x04040004, 0x08080008};
    if (skin == 0 || global_renderer() == nullptr) {
        return 0;
    }
    return global_renderer()->Material_Data(skin).first_texture_has_alpha() ? flags[index] : 0;
}

} // namespace

namespace appearance {

std::string reader::token() { return parser.next_token(true); }
std::string reader::kept_token() { return parser.next_token(false); }
double reader::real() { return token_to_double(kept_token()); }

std::string checked_content_path(std::string const &path)
{
    // An accepted path comes back unchanged and a refused one as an empty string, so callers need
    // to test only for emptiness.
    if (is_path_inside_data_tree(path)) {
        return path;
    }
    resolve_file_path(path, path_origin::content); // reports the refusal
    return {};
}

TModel3d *load_content_model(std::string const &path)
{
    // A refused path ends here with a null model and does not reach the cache.
    auto const checked = checked_content_path(path);
    if (checked.empty()) {
        return nullptr;
    }
    return model_cache::find_or_load(checked, true, true, 0);
}

namespace {

void read_attachments(reader &input)
{
    auto &vehicle = input.vehicle;
    for (;;) {
        // The list ends at a closing brace or at an empty name, which also covers the end of the
        // input. The opening brace is skipped below and is therefore optional.
        auto name = read_random_choice(input.parser, "\n\r\t ;");
        if (name.empty() || name == "}") {
            return;
        }
        if (name == "{") {
            continue;
        }
        replace_backslashes(name);
        set_texture_prefix(vehicle.BaseDir);
        // A model that did not load is left out, so a failed name does not put a null pointer in
        // the list.
        if (auto *model = load_content_model(vehicle.BaseDir + name)) {
            vehicle.Attachments.push_back(model);
        }
    }
}

void read_load_models(reader &input)
{
    auto &vehicle = input.vehicle;
    for (auto token = input.token(); !token.empty() && token != "}"; token = input.token()) {
        // A load name ends in a colon and is followed by its file; other words, the opening brace
        // among them, are skipped. "coal: heap" stores "heap" under "coal".
        if (token.back() != ':') {
            continue;
        }
        auto file = read_random_choice(input.parser, "\n\r\t ;");
        replace_backslashes(file);
        token.pop_back();
        vehicle.LoadModelNames.emplace(token, file); // the first entry for a name stays
    }
}

void read_interior(reader &input)
{
    auto &vehicle = input.vehicle;
    auto const name = model_name(input.token());
    // This overwrites the main model's name that read_main_model stored in the same field.
    vehicle.ModelFileName = vehicle.BaseDir + name;
    // stays so until the next model load
    set_texture_prefix(vehicle.BaseDir);
    vehicle.InteriorModel = load_content_model(vehicle.ModelFileName);
}

void read_coupler_adapter(reader &input)
{
    auto &vehicle = input.vehicle;
    // a refused path is no adapter model
    vehicle.CouplerAdapterModel = checked_content_path(model_name(input.token()));
    // The two numbers are read even when the path was refused, so the next token is again a key.
    vehicle.CouplerAdapterParams[0] = static_cast<float>(input.real());
    vehicle.CouplerAdapterParams[1] = static_cast<float>(input.real());
}

// Returns the token read after the prefix when it is not "pendulumamplitude:".
std::string read_pendulum(reader &input)
{
    auto &vehicle = input.vehicle;
    auto const prefix = input.token();
    for (std::size_t i = 0; i < vehicle.PendulumSubmodels.size(); ++i) {
        // Submodel names are the prefix plus a number counted from 1: the prefix "pend" looks for
        // "pend1", "pend2" and so on. A name that is not found leaves a null entry in its place.
        auto *part = vehicle.GetSubmodel(vehicle.Model, prefix + std::to_string(i + 1));
        if (part != nullptr) {
            part->flags |= submodel_flags::animated;
        }
        vehicle.PendulumSubmodels[i] = part;
    }
    // The amplitude is optional, so one more token has to be taken to find out. An empty result
    // means it was used up as the amplitude key.
    auto next = input.token();
    if (next == "pendulumamplitude:") {
        vehicle.PendulumAmplitude = input.real();
        return {};
    }
    return next;
}

void read_main_model(reader &input)
{
    auto &vehicle = input.vehicle;
    auto &skins = vehicle.ReplaceableSkins;
    skins.SkinCount = 0;
    auto name = input.token();
    replace_backslashes(name);
    // A trailing '#' is a mark and not part of the file name: "body#" loads "body" and sets the
    // skin count to 1. LoadReplaceableSkins can still replace that count below.
    if (!name.empty() && name.back() == '#') {
        skins.SkinCount = 1;
        name.pop_back();
    }
    erase_leading_slashes(name);
    vehicle.ModelFileName = vehicle.BaseDir + name;
    // The vehicle's directory must be the texture prefix while the model and its skins load; the
    // default returns after both.
    set_texture_prefix(vehicle.BaseDir);
    vehicle.Model = name.empty() ? nullptr : load_content_model(vehicle.ModelFileName);
    if (input.skin != "none") {
        vehicle.LoadReplaceableSkins(skins, input.skin);
    }
    set_texture_prefix(default_texture_prefix);
}

// One key of "models:"; a key that reads no value of its own (a pendulum followed by another
// word, an animation count list ended by a word) leaves that word in key.
void read_model_key(reader &input, std::string &key)
{
    auto &vehicle = input.vehicle;
    // Animation keys get the first chance. When this returns true, key holds either nothing or a
    // word that read_models has to treat as the next key.
    if (read_animation_key(input, key)) {
        return;
    }
    auto const current = key;
    // An empty key tells read_models to fetch the next token. Clearing it after the copy means a
    // branch below sets it again only when it has a word to hand back.
    key.clear();
    if (current == "lowpolyinterior:") {
        read_interior(input);
    } else if (current == "coupleradapter:") {
        read_coupler_adapter(input);
    } else if (current == "attachments:") {
        read_attachments(input);
    } else if (current == "loads:") {
        read_load_models(input);
    } else if (current == "brakemode:") {
        vehicle.BrakeModeSubmodel = vehicle.GetSubmodel(vehicle.Model, input.token());
    } else if (current == "loadmode:") {
        vehicle.LoadModeSubmodel = vehicle.GetSubmodel(vehicle.Model, input.token());
    } else if (current == "animpistonprefix:" || current == "animconrodprefix:" || current == "animreturnprefix:" ||
               current == "animexplinkprefix:") {
        // The value is read and dropped, otherwise the loop would take it for a key.
        input.token();
    } else if (current == "pistonfactors:") {
        vehicle.Physics->PistonFactorsMode = 4;
    } else if (current == "animpendulumprefix:") {
        // the word after the prefix is no key, unless it ends the section
        if (read_pendulum(input) == "endmodels") {
            // read_pendulum has already taken this word from the input. Without handing it back,
            // read_models would run past the end of its section.
            key = "endmodels";
        }
    }
}

} // namespace

void read_models(reader &input)
{
    auto &vehicle = input.vehicle;
    read_main_model(input);
    std::string key = input.token();
    while (!key.empty() && key != "endmodels") {
        read_model_key(input, key);
        // A word left over by read_model_key is handled as a key before another token is taken.
        if (key.empty()) {
            key = input.token();
        }
    }
    // Done after the loop, when the section's "loads:" entries are all in LoadModelNames. A
    // vehicle that accepts no loads gets no cargo model here.
    if (!vehicle.Physics->LoadAccepted.empty()) {
        set_texture_prefix(vehicle.BaseDir);
        vehicle.CargoModel = vehicle.LoadModel(vehicle.Physics->LoadName);
        set_texture_prefix(default_texture_prefix);
    }
}

namespace {

void add_door_location(TDynamicObject &vehicle, double d, std::string const &side)
{
    auto const &physics = *vehicle.Physics;
    // Locations in the file count the other way along the vehicle than model space does: d = 4.5
    // puts the sound at z = -4.5.
    auto const z = static_cast<float>(-d);
    auto const add = [&vehicle](int flag, glm::vec3 const &offset) {
        auto &record = vehicle.DoorSounds.emplace_back();
        record.Side = flag;
        for (auto *sound : record.all()) {
            sound->offset(offset);
        }
    };
    // "both" passes this test and the one below, so it adds two records, the left one with Side 1
    // at +W/2 and the right one with Side 0 at -W/2.
    if (side == "left" || side == "both") {
        add(1, {static_cast<float>(0.5 * physics.W), static_cast<float>(0.5 * physics.H), z});
    }
    if (side == "right" || side == "both") {
        add(0, {static_cast<float>(-0.5 * physics.W), 2.f, z});
    }
    // Added once per location whatever the side word says, so an unknown side still gets a
    // departure signal but no door record.
    vehicle.DepartureSignalSounds.push_back({glm::vec3(0.f, 3.f, z), sound_source{}});
}

void add_motor_location(TDynamicObject &vehicle, double d)
{
    auto const z = static_cast<float>(-d);
    // Each location adds one entry to all three lists, so an index means the same motor in each of
    // them.
    vehicle.TractionMotorSounds.emplace_back(3, 50.f).offset(0.f, 0.f, z);
    vehicle.TractionAcMotorSounds.emplace_back(3, 50.f).offset(0.f, 0.f, z);
    vehicle.MotorBlowerSounds.emplace_back(2, 50.f).offset(0.f, 0.f, z);
}

void add_bogie_location(TDynamicObject &vehicle, double d)
{
    vehicle.OuterNoiseSounds.emplace_back(3, 200.f).offset(0.f, 0.f, static_cast<float>(-d));
}

template <typename Entry> void read_location_list(reader &input, Entry entry)
{
    // The list ends at "end" in any letter case, which is why a lowered copy is compared, or when
    // the tokens run out.
    for (auto token = input.kept_token(); !token.empty() && to_lower_copy(token) != "end";
         token = input.kept_token()) {
        entry(token_to_double(token));
    }
}

} // namespace

void read_locations(reader &input)
{
    auto &vehicle = input.vehicle;
    for (auto key = input.token(); !key.empty() && key != "endlocations"; key = input.token()) {
        if (key == "doors:") {
            // A door entry is a pair, a distance and then a side word. The callback takes the side
            // itself, so the list loop sees just the distances.
            read_location_list(input, [&](double d) { add_door_location(vehicle, d, input.token()); });
        } else if (key == "tractionmotors:") {
            read_location_list(input, [&](double d) { add_motor_location(vehicle, d); });
        } else if (key == "bogies:") {
            read_location_list(input, [&](double d) { add_bogie_location(vehicle, d); });
        }
    }
}

namespace {

// The clamp keeps the root's argument from going negative and the factor at 1 or below: 0.25 gives
// 0.5, and 4 gives 1.
float soundproofing_factor(double value) { return static_cast<float>(std::sqrt(std::clamp(value, 0.0, 1.0))); }

void read_mech_spring(reader &input)
{
    auto &vehicle = input.vehicle;
    double const stiffness = input.real();
    double const damping = input.real();
    vehicle.MechSpring.init(stiffness, damping);
    // The file's order differs from the array's: the first number goes to item 3 and the last to
    // item 2. Item 1 is not written here and keeps its value.
    for (std::size_t item : {3u, 4u, 5u, 6u, 0u, 2u}) {
        vehicle.ShakeParams[item] = input.real();
    }
}

void read_engine_spring(reader &input)
{
    auto &params = input.vehicle.EngineSpringParams;
    for (auto &value : params) {
        value = static_cast<float>(input.real());
    }
    // Items 1 and 3 are stored as a sixtieth of the number in the file, so 600 becomes 10.
    params[1] /= 60.f;
    params[3] /= 60.f;
}

void read_soundproofing(reader &input)
{
    for (auto &row : input.vehicle.SoundProofing) {
        for (auto &factor : row) {
            double const value = input.real();
            // -1 keeps the factor already in that cell. The number is still read, so the cells
            // after it stay in step.
            if (value != -1.0) {
                factor = soundproofing_factor(value);
            }
        }
    }
}

void read_cab_light(reader &input)
{
    // Nine numbers must be consumed although just the middle three form the colour. They are
    // scaled from 0 to 255 down to 0 to 1: 51 gives 0.2 and 300 is held at 1.
    double values[9];
    for (auto &value : values) {
        value = input.real();
    }
    auto &colour = input.vehicle.CabLightColor;
    for (int i = 0; i < 3; ++i) {
        colour[i] = static_cast<float>(std::clamp(values[3 + i] / 255.0, 0.0, 1.0));
    }
}

void read_cab_model(reader &input, int bit)
{
    // The model's name itself is not kept; any word except "none" marks the cab as having a model.
    if (input.token() != "none") {
        input.vehicle.CabModels |= bit;
    }
}

bool read_internal_key(reader &input, std::string const &key)
{
    auto &vehicle = input.vehicle;
    if (key == "cab0model:") {
        // The bit values do not follow the cab numbers: cab 0 sets 2, cab 1 sets 1 and cab 2 sets
        // 4.
        read_cab_model(input, 2);
    } else if (key == "cab1model:") {
        read_cab_model(input, 1);
    } else if (key == "cab2model:") {
        read_cab_model(input, 4);
    } else if (key == "mechspring:") {
        read_mech_spring(input);
    } else if (key == "enginespring:") {
        read_engine_spring(input);
    } else if (key == "huntingspring:") {
        for (auto &value : vehicle.HuntingSpringParams) {
            value = static_cast<float>(input.real());
        }
    } else if (key == "soundproofing:") {
        read_soundproofing(input);
    } else if (key == "jointcabs:") {
        input.parser.fetch_tokens(1, true);
        input.parser.pop_bool(vehicle.JointCabs);
    } else if (key == "cablight:") {
        read_cab_light(input);
    } else if (key == "pydestinationsign:") {
        vehicle.ReadDestinationSign(vehicle.DestinationSign, input.parser);
    } else if (key == "destinationsignbackground:") {
        vehicle.DestinationSign.Background = input.token();
    } else {
        // False means that nothing was taken from the input, so the caller can pass the same key
        // on to the sound reader with its values still unread.
        return false;
    }
    return true;
}

} // namespace

void read_internal_data(reader &input)
{
    // No end word stops this loop; it runs until the tokens are used up. Sections that
    // read_sections should handle therefore have to stand before "internaldata:".
    for (auto key = input.token(); !key.empty(); key = input.token()) {
        if (!read_internal_key(input, key)) {
            read_internal_sound(input, key);
        }
    }
}

} // namespace appearance

namespace {

// Commas and square brackets separate tokens here too, so they cannot be part of a sign's script,
// instance or parameters.
constexpr char const *sign_delimiters = "\n\r\t ;,[]";

} // namespace

bool TDynamicObject::ReadDestinationSignEntry(TDestinationSign &sign, cParser &parser)
{
    auto const key = parser.next_token(true, sign_delimiters);
    if (key.empty() || key == "}") {
        return false;
    }
    // The script's name follows the opening brace without a key of its own.
    if (key == "{") {
        sign.Script = parser.next_token(true, sign_delimiters);
    } else if (key == "instance:") {
        sign.Instance = parser.next_token(true, sign_delimiters);
    } else if (key == "parameters:") {
        sign.Parameters = parser.next_token(true, sign_delimiters);
    } else if (key == "background:") {
        sign.Background = parser.next_token(true, sign_delimiters);
    } else if (key == "update:") {
        // The value is skipped so that it is not taken for the next key.
        parser.next_token(true, sign_delimiters);
    }
    return true;
}

void TDynamicObject::ReadDestinationSign(TDestinationSign &sign, cParser &parser)
{
    while (ReadDestinationSignEntry(sign, parser)) {
    }
    // Without a script there is no path to complete; the other values that were read stay in the
    // sign.
    if (sign.Script.empty()) {
        return;
    }
    replace_backslashes(sign.Script);
    // A bare file name is looked for in the vehicle's own directory, while a name with a directory
    // stays as written. The path check comes last so that it sees the completed path, and a
    // refusal leaves the script empty.
    if (path_directory(sign.Script).empty()) {
        sign.Script = BaseDir + sign.Script;
    }
    sign.Script = appearance::checked_content_path(sign.Script);
}

std::string find_skin_file(std::string const &name)
{
    if (appearance::checked_content_path(name).empty()) {
        return {};
    }
    auto const &textures = global_settings().textures_directory;
    auto const found = find_existing_file({textures + name, name, default_texture_prefix + name},
                                          {".mat", ".dds", ".tga", ".ktx", ".png", ".bmp", ".jpg", ".tex"});
    // The result is the matching name joined with its extension, ready for the material lookup.
    return found.first + found.second;
}

void TDynamicObject::LoadReplaceableSkins(TReplaceableSkins &skins, std::string const &text)
{
    // Reset first, so that a return below leaves no skins and the flags of an opaque vehicle.
    // SkinCount then stays as the caller set it.
    skins.Skins.fill(0);
    skins.RenderFlags = 0x30300030;
    if (global_renderer() == nullptr || appearance::checked_content_path(text).empty()) {
        return;
    }
    auto &renderer = *global_renderer();
    if (text.find('|') != std::string::npos) {
        auto const parts = split_string(text, '|');
        int taken = 0;
        for (auto const &part : parts) {
            // At most four skins are taken and the first empty part ends the list: "a|b" gives two
            // skins, "a||b" gives one.
            if (taken == 4 || part.empty()) {
                break;
            }
            skins.Skins[static_cast<std::size_t>(taken++)] = renderer.Lookup_Material(to_lower_copy(part), true);
        }
        skins.SkinCount = taken;
    } else {
        int found = 0;
        for (int n = 1; n <= 4; ++n) {
            // Numbered files are tried in sequence: "red" looks for "red,1", then "red,2". The
            // first gap ends the search, so "red,3" is not found when "red,2" is missing.
            auto const file = find_skin_file(to_lower_copy(text + "," + std::to_string(n)));
            if (file.empty()) {
                break;
            }
            skins.Skins[static_cast<std::size_t>(found++)] = renderer.Lookup_Material(file, true);
        }
        skins.SkinCount = found;
        if (found == 0) {
            // With no numbered files the text itself names a single skin, and SkinCount stays 0.
            skins.Skins[0] = renderer.Lookup_Material(text, true);
        }
    }
    // The first slot may still be empty, for example when the first listed material gave 0. The
    // whole text is then tried as one name.
    if (skins.Skins[0] == 0) {
        skins.Skins[0] = renderer.Lookup_Material(text, true);
    }
    // The two values differ by exactly the first slot's flag word, 0x01010001. If slots 0 and 1
    // both have alpha, the loop below turns 0x31310031 into 0x33330033.
    skins.RenderFlags = skin_alpha_flags(skins.Skins[0], 0) != 0 ? 0x31310031 : 0x30300030;
    for (int i = 1; i < 4; ++i) {
        skins.RenderFlags |= skin_alpha_flags(skins.Skins[static_cast<std::size_t>(i)], i);
    }
}

void TDynamicObject::SetDefaultSoundOffsets(glm::vec3 const &offset)
{
    // the engine group first, then the auxiliaries; only sounds nobody placed yet
    sound_source *const sounds[]{&SoundInverter,     &SoundRelay,        &SoundNoResistorPosition,
                                 &SoundSecondArrangement, &SoundShuntField, &SoundVentilator,
                                 &SoundEngine,       &SoundIgnition,     &SoundShutdown,
                                 &SoundDieselInc,    &SoundTurbo,        &SoundOilPump,
                                 &SoundFuelPump,     &SoundWaterPump,    &SoundWaterHeater,
                                 &SoundRadiatorFan1, &SoundRadiatorFan2, &SoundTransmission,
                                 &SoundEngageSlippery, &SoundRetarder,   &SoundConverter,
                                 &SoundCompressor,   &SoundCompressorIdle, &SoundSmallCompressor,
                                 &SoundHeater,       &SoundBattery};
    for (auto *sound : sounds) {
        // A zero offset stands for not placed, so this has to run after the file's own sounds and
        // positions are read. A sound set to exactly the origin is moved as well.
        if (sound->get_offset() == glm::vec3(0.f)) {
            sound->offset(offset);
        }
    }
}

namespace {

void fill_default_sound(TDynamicObject &vehicle, sound_source &sound, std::string const &text, int options = 0)
{
    // A sound read from the file wins; the default text fills one that is still empty.
    if (sound.empty()) {
        sound.deserialize_text(text, 0, options);
        sound.owner = &vehicle;
    }
}

void fill_default_sounds(TDynamicObject &vehicle)
{
    // These two sounds are given to vehicles with power of their own; the defaults below do not
    // depend on it.
    if (vehicle.Physics->PWR > 0.0) {
        fill_default_sound(vehicle, vehicle.SoundNoResistorPosition, "wejscie_na_bezoporow");
        fill_default_sound(vehicle, vehicle.SoundSecondArrangement, "wescie_na_drugi_uklad");
    }
    fill_default_sound(vehicle, vehicle.SoundUnbrake, "[1007]estluz");
    for (auto &end : vehicle.CouplerSounds) {
        fill_default_sound(vehicle, end.CouplerAttach, "couplerattach_default");
        fill_default_sound(vehicle, end.CouplerDetach, "couplerdetach_default");
        fill_default_sound(vehicle, end.CouplerStretch, "couplerstretch_default");
        fill_default_sound(vehicle, end.BufferClamp, "bufferclamp_default");
    }
    fill_default_sound(vehicle, vehicle.SoundWheelFlat, "lomotpodkucia 0.23 0.0", 4);
    fill_default_sound(vehicle, vehicle.SoundCurve, "curve");
}

void prepare_models(TDynamicObject &vehicle)
{
    for (auto *model : {vehicle.Model, vehicle.CargoModel, vehicle.InteriorModel}) {
        if (model != nullptr) {
            model->PrepareForUse();
        }
    }
    for (auto *model : vehicle.Attachments) {
        if (model != nullptr) {
            model->PrepareForUse();
        }
    }
}

void place_pantograph_and_coupler_sounds(TDynamicObject &vehicle)
{
    if (vehicle.PantographAnimations != nullptr) {
        // Limited by both the sound array and the number of pantographs, so neither is read past
        // its end.
        auto const count = std::min<std::size_t>(vehicle.PantographSounds.size(),
                                                 static_cast<std::size_t>(vehicle.AnimationCounts[5]));
        for (std::size_t k = 0; k < count; ++k) {
            auto const &base = vehicle.PantographAnimations[k].Pantograph->Location;
            // Location holds the distance along the vehicle first and the height second. The
            // distance changes sign as in the locations section: (3, 4.2) becomes y = 4.2 and z =
            // -3.
            auto const y = static_cast<float>(base[1]);
            auto const z = static_cast<float>(-base[0]);
            vehicle.PantographSounds[k].first.offset(0.f, y, z);
            vehicle.PantographSounds[k].second.offset(0.f, y, z);
        }
    }
    // the front coupler sits at +L/2, where the locations count positions as -d
    auto const half = static_cast<float>(0.5 * vehicle.Physics->L);
    for (int end = 0; end < 2; ++end) {
        for (auto *sound : vehicle.CouplerSounds[static_cast<std::size_t>(end)].all()) {
            // With L = 16 the sounds of end 0 go to z = 8 and those of end 1 to z = -8.
            sound->offset(0.f, 1.f, end == 0 ? half : -half);
        }
    }
}

void read_sections(appearance::reader &input)
{
    // A word that is no section key is skipped, so unknown text between sections does no more than
    // pass by.
    for (auto key = input.token(); !key.empty(); key = input.token()) {
        if (key == "models:") {
            appearance::read_models(input);
        } else if (key == "sounds:") {
            appearance::read_sounds(input);
        } else if (key == "locations:") {
            appearance::read_locations(input);
        } else if (key == "internaldata:") {
            appearance::read_internal_data(input);
        } else if (key == "animations:") {
            appearance::read_keyframe_animations(input);
        }
    }
}

void finish_appearance(TDynamicObject &vehicle, std::string const &path, std::string const &skin)
{
    // Also runs when reading stopped at an exception, so the steps below must cope with a vehicle
    // that is only partly filled.
    appearance::drop_refused_keyframe_entries(vehicle, path);
    if (vehicle.AnimationTotal == 0) {
        report_error("Animations tag is missing from the .mmd file \"" + path + "\"", log_types::generic);
    }
    if (skin != "none") {
        auto const &background = vehicle.DestinationSign.Background;
        // A sign without a background of its own asks for the "nowhere" board. With the skin
        // "none" no board is requested.
        vehicle.DestinationSign.DestinationBoardTexture =
            vehicle.DestinationSignRequest(background.empty() ? "nowhere" : background);
    }
    if ((vehicle.Physics->Category & 1) != 0) {
        fill_default_sounds(vehicle);
    }
    prepare_models(vehicle);
    // The prefixes are reset after prepare_models, so the models are prepared while the data
    // directory still points at this vehicle.
    global_settings().textures_directory = default_texture_prefix;
    global_settings().data_directory.clear();
    // Unplaced sounds go to half the body's height at the vehicle's centre.
    vehicle.SetDefaultSoundOffsets({0.f, static_cast<float>(0.5 * vehicle.Physics->H), 0.f});
    place_pantograph_and_coupler_sounds(vehicle);
}

} // namespace

void TDynamicObject::LoadAppearance(std::string const &type, std::string const &skin)
{
    // Created before anything that can return or throw, so the early return below restores the
    // prefixes too.
    prefix_guard const prefixes(BaseDir);
    auto const path = BaseDir + type + ".mmd";
    // The path is checked before the file is opened. The temporary parser serves just to learn
    // whether the file opens; the reading is done by the one created below.
    if (appearance::checked_content_path(path).empty() ||
        cParser(type + ".mmd", cParser::source_kind::file, BaseDir).stream_failed()) {
        report_error("Failed to load appearance data for vehicle " + Name, log_types::generic);
        return;
    }
    // The file is read through an include line, which hands it the vehicle's name, type and skin
    // in that order.
    cParser parser("include " + type + ".mmd " + Name + " " + type + " " + skin + " end",
                   cParser::source_kind::text, BaseDir, true);
    appearance::reader input{*this, parser, path, skin};
    try {
        read_sections(input);
    } catch (std::exception const &error) {
        // a bad keyframe block ends the file; what was read stays
        report_error("Bad model: " + std::string(error.what()) + " in \"" + path + "\"", log_types::model);
    }
    // Stands outside the try block, so a vehicle whose file broke off still gets its default
    // sounds, prepared models and sound positions.
    finish_appearance(*this, path, skin);
}

