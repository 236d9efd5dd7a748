// The sound keys of the appearance file: the "sounds:" section and the sound entries of "internaldata:".
#include "vehicle/appearance_reader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/random.h"
#include "core/utilities.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace appearance {

namespace {

// A divisor taken from the physics may be 0 (or not finite): the factor then stays as read.
void divide(float &factor, double divisor)
{
    // The test is for exactly 0, so small and negative divisors still apply.
    if (divisor != 0.0 && std::isfinite(divisor)) {
        factor = static_cast<float>(factor / divisor);
    }
}

// Reads a definition into the given sound and makes the vehicle its owner. It returns the same
// sound, so callers can scale the factors just read in one expression.
sound_source &read_sound(reader &input, sound_source &sound, int form, int options, int upper = 100)
{
    sound.deserialize(input.parser, form, options, upper);
    sound.owner = &input.vehicle;
    return sound;
}

// Copies the definition over every entry of a list that "locations:" made; each keeps its place.
void copy_keeping_offsets(std::vector<sound_source> &list, sound_source const &sound)
{
    for (auto &entry : list) {
        // Saved first because the assignment below replaces the whole entry, its offset included.
        auto const place = entry.get_offset();
        entry = sound;
        entry.offset(place);
    }
}

// An empty list receives the sound as its single entry; otherwise each existing entry becomes a
// copy at its own place. The random start applies only in the second case, where copies starting
// together would sound in step.
void append_or_copy(std::vector<sound_source> &list, sound_source const &sound, bool random_start)
{
    if (list.empty()) {
        list.push_back(sound);
        return;
    }
    copy_keeping_offsets(list, sound);
    if (random_start) {
        for (auto &entry : list) {
            entry.start_offset = static_cast<float>(random_uniform(0.0, 1.0));
        }
    }
}

// The common divisor for motor sounds. With nmax 20 and PWR 500 it is 1200 + 1500 = 2700.
double motor_scale(TVehiclePhysics const &physics) { return physics.nmax * 60.0 + physics.PWR * 3.0; }

void read_traction_motor(reader &input, std::vector<sound_source> &list, bool scaled)
{
    auto const &physics = *input.vehicle.Physics;
    // A vehicle without power gets no motor sound, and the definition is not read at all.
    if (physics.PWR <= 0.0) {
        return;
    }
    sound_source sound(3, 50.f);
    read_sound(input, sound, 0, 7);
    if (scaled) {
        divide(sound.amplitude_factor, motor_scale(physics));
    }
    append_or_copy(list, sound, true);
}

void read_motor_blower(reader &input)
{
    auto &vehicle = input.vehicle;
    auto const &physics = *vehicle.Physics;
    sound_source sound(2, 50.f);
    read_sound(input, sound, 0, 7);
    double const speed = physics.MotorBlowers[0].Speed;
    // A positive speed is multiplied by the motor scale. Otherwise a sound with begin and end
    // parts stays unscaled, and one without them is divided by the negated speed: -5 divides by 5.
    // A speed of 0 leaves the factors alone through divide.
    double const k = speed > 0.0 ? speed * motor_scale(physics) : (sound.has_begin_and_end() ? 1.0 : -speed);
    divide(sound.amplitude_factor, k);
    divide(sound.frequency_factor, k);
    append_or_copy(vehicle.MotorBlowerSounds, sound, true);
}

void read_outer_noise(reader &input)
{
    auto &vehicle = input.vehicle;
    auto const vmax = vehicle.Physics->Vmax;
    sound_source sound(3, 200.f);
    read_sound(input, sound, 0, 6, saturated_int(vmax));
    // Adding 1 keeps the divisor above zero for a Vmax of 0. With a Vmax of 99, a factor of 50
    // becomes 0.5.
    divide(sound.amplitude_factor, 1.0 + vmax);
    divide(sound.frequency_factor, 1.0 + vmax);
    auto &list = vehicle.OuterNoiseSounds;
    append_or_copy(list, sound, false);
    // Even entries start between 0.5 and 0.8, odd ones between 0 and 0.3, so neighbours are at
    // least 0.2 apart. This covers the single entry of a fresh list too.
    for (std::size_t k = 0; k < list.size(); ++k) {
        list[k].start_offset = static_cast<float>(k % 2 == 0 ? random_uniform(50.0, 80.0) / 100.0
                                                             : random_uniform(0.0, 30.0) / 100.0);
    }
}

void read_engine(reader &input)
{
    auto &vehicle = input.vehicle;
    auto const &physics = *vehicle.Physics;
    if (physics.PWR <= 0.0) {
        return;
    }
    read_sound(input, vehicle.SoundEngine, 0, 7);
    // These two engine types keep the amplitude as it was read, since dividing by 1 changes
    // nothing.
    bool const unscaled = physics.EngineType == 5 || physics.EngineType == 7;
    divide(vehicle.SoundEngine.amplitude_factor, unscaled ? 1.0 : motor_scale(physics));
}

void read_brake(reader &input)
{
    auto &sound = read_sound(input, input.vehicle.SoundBrake, 0, 3);
    // An amplitude above 10 is replaced by a plain 1 with no offset; the random step below then
    // has nothing to vary, as 0 stays 0.
    if (sound.amplitude_factor > 10.f) {
        sound.amplitude_factor = 1.f;
        sound.amplitude_offset = 0.f;
    }
    // Varies the offset by up to 5% either way: a draw of 0 gives a factor of 1.05, a draw of 10
    // gives 0.95.
    double const u = random_uniform_sim(0.0, 10.0);
    sound.amplitude_offset = static_cast<float>(sound.amplitude_offset * (105.0 - u) / 100.0);
}

// The key is followed by one range for all sounds, then pairs of distance and sound definition up
// to "end" or the end of the input.
void read_wheel_clatter(reader &input)
{
    auto &vehicle = input.vehicle;
    double const range = input.real();
    for (auto token = input.kept_token(); !token.empty() && to_lower_copy(token) != "end";
         token = input.kept_token()) {
        double const d = token_to_double(token);
        sound_source sound(3, static_cast<float>(range));
        read_sound(input, sound, 0, 0);
        // The distance is negated both for the sound's place and for the stored Offset, so the two
        // must change together.
        sound.offset(0.f, 0.f, static_cast<float>(-d));
        vehicle.WheelClatter.push_back({0.0, -d, std::move(sound)});
    }
    // Keeps the list in descending Offset: distances 3, -2 and 0 are stored as -3, 2 and 0 and end
    // as 2, 0, -3. Equal offsets keep their file order.
    std::stable_sort(vehicle.WheelClatter.begin(), vehicle.WheelClatter.end(),
                     [](TWheelClatter const &a, TWheelClatter const &b) { return a.Offset > b.Offset; });
}

void read_announcements(reader &input)
{
    auto &announcements = input.vehicle.Announcements;
    // The numbers index the Sounds array directly; no key here fills entry 0.
    static std::unordered_map<std::string, int> const slots{
        {"near_stop:", 1}, {"stop:", 2}, {"next_stop:", 3}, {"destination:", 4}, {"chime:", 5}};
    std::array<float, 6> proofing{};
    bool proofing_given = false;
    for (auto key = input.token(); !key.empty() && key != "}"; key = input.token()) {
        // Words without a colon, such as an opening brace, are passed over.
        if (key.back() != ':') {
            continue;
        }
        if (key == "soundproofing:") {
            for (auto &value : proofing) {
                // Read straight from the parser with its own separators, so that "[0.25, 1]"
                // splits into plain numbers. A value of -1 is kept as a mark; others are clamped
                // to 0..1 and then rooted, so 0.25 becomes 0.5 and 4 becomes 1.
                double const v = token_to_double(input.parser.next_token(false, "\n\r\t ;,[]"));
                value = v == -1.0 ? -1.f : static_cast<float>(std::sqrt(std::clamp(v, 0.0, 1.0)));
            }
            proofing_given = true;
        } else if (auto const slot = slots.find(key); slot != slots.end()) {
            auto &sound = announcements.Sounds[static_cast<std::size_t>(slot->second)];
            // Starts from a fresh source, so a repeated key does not inherit values from the
            // earlier one.
            sound = sound_source(2, 50.f);
            read_sound(input, sound, 0, 0);
        } else {
            // One value is skipped after an unknown key, so that it is not taken for a key itself.
            input.token();
        }
    }
    if (!proofing_given) {
        return;
    }
    // Applied after the block is closed, so "soundproofing:" may stand before or after the sounds.
    // A sound that brought its own values keeps them.
    for (auto &sound : announcements.Sounds) {
        if (!sound.soundproofing_set) {
            sound.soundproofing = proofing;
            sound.soundproofing_set = true;
        }
    }
}

// A sound copied to a list that has nothing to take it is read and dropped.
template <typename Target> void read_copied(reader &input, int placement, float range, int form, Target target)
{
    // The sound is read before target looks at its list, so the definition leaves the stream even
    // when the list is empty. Form 1 goes with option 1, any other form with 0.
    sound_source sound(placement, range);
    read_sound(input, sound, form, form == 1 ? 1 : 0);
    target(sound);
}

// Copies one definition into the same slot of every door record, keeping the place each entry
// already had. The slot is the key's position in door_keys.
void read_door_sound(reader &input, int slot)
{
    read_copied(input, 0, 50.f, 0, [&](sound_source const &sound) {
        for (auto &record : input.vehicle.DoorSounds) {
            auto &entry = *record.all()[static_cast<std::size_t>(slot)];
            auto const place = entry.get_offset();
            entry = sound;
            entry.offset(place);
        }
    });
}

void read_pantograph_sound(reader &input, bool up)
{
    read_copied(input, 3, 50.f, 0, [&](sound_source const &sound) {
        // The first of each pair is the raising sound, the second the lowering one. The pairs come
        // from "pantfactors:", so without it there is nothing to fill.
        for (auto &entry : input.vehicle.PantographSounds) {
            (up ? entry.first : entry.second) = sound;
        }
    });
}

void read_departure_signal(reader &input)
{
    read_copied(input, 0, 25.f, 1, [&](sound_source const &sound) {
        for (auto &signal : input.vehicle.DepartureSignalSounds) {
            signal.Sound = sound;
            // The copy carries the offset of the definition, so each signal is put back at its own
            // position.
            signal.Sound.offset(signal.Position);
        }
    });
}

using simple_sound = sound_source TDynamicObject::*;

// Names the vehicle's sound as a pointer to member, with the form and options that read_sound
// passes on. One table can thus serve every vehicle.
struct plain_key {
    simple_sound sound;
    int form;
    int options;
};

// Sounds that need nothing but reading. A key that also scales or prepares its sound belongs in
// read_scaled_sound, because read_sounds looks here first and a match ends the search.
std::unordered_map<std::string, plain_key> const &plain_sound_keys()
{
    static std::unordered_map<std::string, plain_key> const keys{
        {"fakeengine:", {&TDynamicObject::SoundFakeEngine, 0, 0}},
        {"dieselinc:", {&TDynamicObject::SoundDieselInc, 0, 1}},
        {"oilpump:", {&TDynamicObject::SoundOilPump, 0, 0}},
        {"fuelpump:", {&TDynamicObject::SoundFuelPump, 0, 0}},
        {"waterpump:", {&TDynamicObject::SoundWaterPump, 0, 0}},
        {"waterheater:", {&TDynamicObject::SoundWaterHeater, 0, 0}},
        {"inverter:", {&TDynamicObject::SoundInverter, 0, 7}},
        {"radiatorfan1:", {&TDynamicObject::SoundRadiatorFan1, 0, 0}},
        {"radiatorfan2", {&TDynamicObject::SoundRadiatorFan2, 0, 0}},
        {"brakecylinderinc:", {&TDynamicObject::SoundBrakeCylinderInc, 0, 0}},
        {"brakecylinderdec:", {&TDynamicObject::SoundBrakeCylinderDec, 0, 0}},
        {"epbrakeinc:", {&TDynamicObject::SoundEpBrakeInc, 0, 0}},
        {"epbrakedec:", {&TDynamicObject::SoundEpBrakeDec, 0, 0}},
        {"emergencybrake:", {&TDynamicObject::SoundEmergencyBrake, 0, 0}},
        {"springbrake:", {&TDynamicObject::SoundSpringBrake, 0, 0}},
        {"springbrakeoff:", {&TDynamicObject::SoundSpringBrakeOff, 0, 0}},
        {"derail:", {&TDynamicObject::SoundDerail, 0, 1}},
        {"curve:", {&TDynamicObject::SoundCurve, 0, 1}},
        {"horn1:", {&TDynamicObject::SoundHorn1, 1, 1}},
        {"horn3:", {&TDynamicObject::SoundHorn3, 1, 1}},
        {"compressor:", {&TDynamicObject::SoundCompressor, 1, 1}},
        {"compressoridle:", {&TDynamicObject::SoundCompressorIdle, 1, 1}},
        {"converter:", {&TDynamicObject::SoundConverter, 1, 1}},
        {"small-compressor:", {&TDynamicObject::SoundSmallCompressor, 1, 1}},
        {"heater:", {&TDynamicObject::SoundHeater, 0, 0}},
        {"battery:", {&TDynamicObject::SoundBattery, 0, 0}},
        {"sand:", {&TDynamicObject::SoundSand, 1, 1}},
        {"releaser:", {&TDynamicObject::SoundReleaser, 1, 1}},
        {"wheelflat:", {&TDynamicObject::SoundWheelFlat, 0, 4}},
    };
    return keys;
}

// Kept apart from the table above because these keys are recognised only within "internaldata:".
std::unordered_map<std::string, plain_key> const &plain_internal_keys()
{
    static std::unordered_map<std::string, plain_key> const keys{
        {"ignition:", {&TDynamicObject::SoundIgnition, 0, 0}},
        {"shutdown:", {&TDynamicObject::SoundShutdown, 0, 0}},
        {"retarder:", {&TDynamicObject::SoundRetarder, 0, 6}},
        {"linebreakerclose:", {&TDynamicObject::SoundLineBreakerClose, 0, 0}},
        {"linebreakeropen:", {&TDynamicObject::SoundLineBreakerOpen, 0, 0}},
        {"relay:", {&TDynamicObject::SoundRelay, 0, 0}},
        {"shuntfield:", {&TDynamicObject::SoundShuntField, 0, 0}},
        {"wejscie_na_bezoporow:", {&TDynamicObject::SoundNoResistorPosition, 0, 0}},
        {"wejscie_na_drugi_uklad:", {&TDynamicObject::SoundSecondArrangement, 0, 0}},
        {"pneumaticrelay:", {&TDynamicObject::SoundPneumaticRelay, 0, 0}},
        {"startjolt:", {&TDynamicObject::SoundStartJolt, 0, 0}},
    };
    return keys;
}

// The order is significant: a key's position is the index into all() of a door record, so entries
// must not be moved on their own.
constexpr char const *door_keys[]{"dooropen:",     "doorclose:",     "doorlock:", "doorunlock:",
                                  "doorstepopen:", "doorstepclose:", "doorpermit:"};

// Same rule as for the doors: the position here selects the entry in all() of each coupler sound
// record.
constexpr char const *coupler_keys[]{
    "couplerattach:",   "brakehoseattach:",  "mainhoseattach:",  "controlattach:",        "gangwayattach:",
    "heatingattach:",   "couplerdetach:",    "brakehosedetach:", "mainhosedetach:",       "controldetach:",
    "gangwaydetach:",   "heatingdetach:",    "couplerstretch:",  "couplerstretch_loud:",  "bufferclamp:",
    "bufferclamp_loud:", "coupleradapterattach:", "coupleradapterremove:"};

// Linear search that gives the position, or -1 for a key not in the list; "doorlock:" gives 2 in
// door_keys.
template <std::size_t N> int key_slot(char const *const (&keys)[N], std::string const &key)
{
    auto const found = std::find_if(std::begin(keys), std::end(keys), [&key](char const *k) { return key == k; });
    return found == std::end(keys) ? -1 : static_cast<int>(found - std::begin(keys));
}

// Leaves the stream untouched when the key is not in the table, so the caller can offer the key to
// the next reader.
bool read_plain(reader &input, std::unordered_map<std::string, plain_key> const &keys, std::string const &key)
{
    auto const found = keys.find(key);
    if (found == keys.end()) {
        return false;
    }
    read_sound(input, input.vehicle.*(found->second.sound), found->second.form, found->second.options);
    return true;
}

// The keys that scale or prepare their sound; false when the key is none of them.
bool read_scaled_sound(reader &input, std::string const &key)
{
    auto &vehicle = input.vehicle;
    auto const &physics = *vehicle.Physics;
    if (key == "engine:") {
        read_engine(input);
    } else if (key == "tractionmotor:") {
        read_traction_motor(input, vehicle.TractionMotorSounds, true);
    } else if (key == "tractionacmotor:") {
        read_traction_motor(input, vehicle.TractionAcMotorSounds, false);
    } else if (key == "motorblower:") {
        read_motor_blower(input);
    } else if (key == "ventilator:") {
        auto &sound = read_sound(input, vehicle.SoundVentilator, 0, 7);
        divide(sound.amplitude_factor, physics.RVentnmax);
        divide(sound.frequency_factor, physics.RVentnmax);
    } else if (key == "transmission:") {
        auto &sound = vehicle.SoundTransmission;
        // Defaults have to be set before the read; set afterwards they would overwrite what the
        // definition gave.
        sound.amplitude_factor = 0.029f;
        sound.amplitude_offset = 0.1f;
        sound.frequency_factor = 0.005f;
        sound.frequency_offset = 1.f;
        read_sound(input, sound, 0, 1);
    } else if (key == "brakesound:") {
        divide(read_sound(input, vehicle.SoundBrakeSound, 0, 6).frequency_factor, 1.0 + physics.Vmax);
    } else if (key == "brake:") {
        read_brake(input);
    } else if (key == "brakeacc:") {
        read_sound(input, vehicle.SoundBrakeAcc, 0, 0);
        vehicle.HasBrakeAccSound = true;
    } else if (key == "unbrake:") {
        vehicle.SoundUnbrake.amplitude_factor = 20.f;
        read_sound(input, vehicle.SoundUnbrake, 0, 1);
    } else if (key == "horn2:") {
        read_sound(input, vehicle.SoundHorn2, 1, 1);
        // Zero is left as it is; any other tone count becomes 2 once a second horn is defined.
        if (vehicle.HornTones != 0) {
            vehicle.HornTones = 2;
        }
    } else if (key == "turbo:") {
        // The gain is set to 0 after the read, so the sound begins silent whatever the definition
        // held.
        read_sound(input, vehicle.SoundTurbo, 1, 1).gain(0.f);
    } else if (key == "unloading:" || key == "loading:") {
        auto &sound = key == "loading:" ? vehicle.SoundLoading : vehicle.SoundUnloading;
        // The range depends on the vehicle's length and is passed as a negative number: a length
        // of 20 gives -10. It is set before the definition is read.
        sound.range(static_cast<float>(-0.5 * physics.L));
        read_sound(input, sound, 0, 0);
    } else if (key == "outernoise:") {
        read_outer_noise(input);
    } else if (key == "wheel_clatter:") {
        read_wheel_clatter(input);
    } else if (key == "announcements:") {
        read_announcements(input);
    } else {
        return false;
    }
    return true;
}

// The keys whose sound is copied into lists of the vehicle. Those lists must already have entries,
// otherwise the definition is read and dropped.
bool read_list_sound(reader &input, std::string const &key)
{
    if (key == "pantographup:" || key == "pantographdown:") {
        read_pantograph_sound(input, key == "pantographup:");
    } else if (key == "departuresignal:") {
        read_departure_signal(input);
    } else if (int const slot = key_slot(door_keys, key); slot >= 0) {
        read_door_sound(input, slot);
    } else {
        return false;
    }
    return true;
}

} // namespace

void read_sounds(reader &input)
{
    // Offers each key to three readers in turn, and the first match consumes the definition. A key
    // none of them knows is ignored, and the next token is tried as a key.
    for (auto key = input.token(); !key.empty() && key != "endsounds"; key = input.token()) {
        if (!read_plain(input, plain_sound_keys(), key) && !read_scaled_sound(input, key)) {
            read_list_sound(input, key);
        }
    }
}

// False means that nothing was read, so the caller may still try the key elsewhere.
bool read_internal_sound(reader &input, std::string const &key)
{
    auto &vehicle = input.vehicle;
    if (read_plain(input, plain_internal_keys(), key)) {
        return true;
    }
    if (key == "engageslippery:") {
        // The added 1 keeps the divisor from being 0 when nmax is 0; with nmax 24 a factor of 50
        // becomes 2.
        divide(read_sound(input, vehicle.SoundEngageSlippery, 0, 6).frequency_factor, 1.0 + vehicle.Physics->nmax);
    } else if (key == "slipperysound:") {
        divide(read_sound(input, vehicle.SoundSlippery, 0, 2).amplitude_factor, 1.0 + vehicle.Physics->Vmax);
    } else if (int const slot = key_slot(coupler_keys, key); slot >= 0) {
        // Read once and then copied to the same slot at each end of the vehicle. Unlike the door
        // sounds, no earlier offset is kept.
        sound_source sound(3, 50.f);
        read_sound(input, sound, 0, 0);
        for (auto &end : vehicle.CouplerSounds) {
            *end.all()[static_cast<std::size_t>(slot)] = sound;
        }
    } else {
        return false;
    }
    return true;
}

} // namespace appearance
