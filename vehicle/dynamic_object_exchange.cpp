// TDynamicObject: the load exchange, destination boards, announcements, radio stop and failure bits.
#include "vehicle/dynamic_object.h"

#include <algorithm>

#include "core/random.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "gfx/gfx_renderer.h"
#include "physics/vehicle_physics.h"
#include "vehicle/appearance_reader.h"
#include "vehicle/vehicle_hooks.h"

namespace {

// QueueLoadExchange stores the amounts and door sides, and repeated calls to LoadExchangeStep work
// them off while the vehicle stands: doors open, unloading runs to its end, then loading. Moving
// off cancels what is left, and the step that ends the exchange handles the closing of the doors
// once. Destination boards try given names before a generated one, with the texture directory
// switched for each lookup. Failure bits work by shifting delays and thresholds out of reach and
// keeping the old values, so clearing a bit can bring them back.
constexpr float pending_limit = 0.01f; // an amount below this is done
constexpr double standing_speed = 2.0; // km/h
constexpr int gl_srgb_alpha = 0x8C42;
constexpr int door_right = 0;
constexpr int door_left = 1;

// The body offset of the empty vehicle: the accepted load's own, else the first entry's.
float load_min_offset(TVehiclePhysics const &physics)
{
    auto const &accepted = physics.LoadAccepted;
    if (accepted.empty()) {
        // A zero offset makes update_load_sag return early and leave LoadSag as it was.
        return 0.f;
    }
    auto const found = std::find_if(accepted.begin(), accepted.end(),
                                    [&physics](TLoadType const &load) { return load.Name == physics.LoadName; });
    return found != accepted.end() ? found->MinOffset : accepted.front().MinOffset;
}

void update_load_sag(TDynamicObject &vehicle)
{
    auto const &physics = *vehicle.Physics;
    float const offset = load_min_offset(physics);
    if (offset == 0.f) {
        return;
    }
    // A vehicle without load capacity counts as empty and avoids the division by zero.
    float ratio = physics.MaxLoad != 0.f ? physics.LoadAmount * 100.f / physics.MaxLoad * 0.01f : 0.f;
    ratio = std::min(ratio, 1.f);
    // The offset applies in full to an empty vehicle and fades to 0 at full load. With an offset
    // of -0.1 and 15 of 60 loaded, the ratio is 0.25 and the sag -0.075.
    vehicle.LoadSag = (1.f - ratio) * offset;
}

// The exchange side bit that maps to door record 1 (the other bit maps to record 0).
int side_bit_of_left_doors(TDynamicObject const &vehicle) { return vehicle.Direction == 1 ? 1 : 2; }

bool door_moving_or_open(TDoorState const &door) { return door.IsOpening || door.IsOpen; }

void open_exchange_doors(TDynamicObject &vehicle)
{
    auto &physics = *vehicle.Physics;
    int const a = side_bit_of_left_doors(vehicle);
    // The side bits are 1 and 2, so 3 minus one of them is the other.
    int const b = 3 - a;
    // A door already on its way is not commanded again, as this runs in each step until enough
    // doors are open.
    if ((vehicle.ExchangeSides & a) != 0 && !door_moving_or_open(physics.Doors[door_left])) {
        physics.CommandDoors(door_left, true, 0);
    }
    if ((vehicle.ExchangeSides & b) != 0 && !door_moving_or_open(physics.Doors[door_right])) {
        physics.CommandDoors(door_right, true, 0);
    }
}

// Moves whole batches while the timer holds a second of exchange; an amount whose speed is not
// positive could never finish and is dropped instead.
template <typename Batch>
void move_batches(float &pending, float speed, float doors, float &timer, Batch batch)
{
    // Without this the amount would stay pending and the exchange would never reach its end.
    if (pending > pending_limit && speed <= 0.f) {
        pending = 0.f;
        return;
    }
    while (pending > pending_limit && timer >= 1.f) {
        timer -= 1.f;
        // Each second moves one batch per open door. With 25 pending, speed 10, one door and 3.2 s
        // on the timer, the batches are 10, 10 and 5, and 0.2 s stays for later.
        float const amount = std::min(doors * speed, pending);
        pending -= amount;
        batch(amount);
    }
}

void exchange_at_stop(TDynamicObject &vehicle, double dt)
{
    auto &physics = *vehicle.Physics;
    float const doors = vehicle.ExchangeDoorCount();
    // Two sides need two open doors. With only one of them open the exchange already runs at
    // single speed while the other is still commanded.
    if (doors < (vehicle.ExchangeSides == 3 ? 2.f : 1.f)) {
        open_exchange_doors(vehicle);
    }
    if (doors > 0.f) {
        // Time counts only while a door is open, so waiting for the doors earns no batches.
        vehicle.ExchangeTimer += static_cast<float>(dt);
        move_batches(vehicle.ExchangeUnload, physics.UnLoadSpeed, doors, vehicle.ExchangeTimer, [&](float amount) {
            physics.LoadStatus = 1;
            // The clamp keeps the load from going below zero when more was queued for unloading
            // than is aboard. Mass and the load's distribution are updated after the amount has
            // changed.
            physics.LoadAmount = std::max(physics.LoadAmount - amount, 0.f);
            physics.MassWithLoad();
            vehicle.DistributeLoad();
        });
    }
    // Loading waits until unloading is done, but may start in the same step with the time left on
    // the timer.
    if (vehicle.ExchangeUnload < pending_limit) {
        // What does not fit is dropped from the queue: with 50 of 60 aboard and 30 queued, only 10
        // remain. In a full vehicle this becomes 0 and the exchange can end.
        vehicle.ExchangeLoad = std::min(vehicle.ExchangeLoad, physics.MaxLoad - physics.LoadAmount);
        move_batches(vehicle.ExchangeLoad, physics.LoadSpeed, doors, vehicle.ExchangeTimer, [&](float amount) {
            physics.LoadStatus = 2;
            physics.LoadAmount = std::min(physics.LoadAmount + amount, physics.MaxLoad);
            physics.MassWithLoad();
            vehicle.DistributeLoad();
        });
    }
}

// Once, in the call that ends the exchange: a failed draw leaves the doors to the crew.
void finish_exchange(TDynamicObject &vehicle)
{
    auto &physics = *vehicle.Physics;
    physics.LoadStatus = 4;
    if (physics.CloseCtrl == 0 || physics.CloseCtrl == 4) {
        // A vehicle that has moved off closes its doors for certain; one that stands leaves it to
        // the draw, with a chance of 0.75 or 0.5 depending on CloseCtrl.
        bool close = physics.SpeedKmh > standing_speed;
        if (!close) {
            close = random_uniform_sim(0.0, 1.0) < (physics.CloseCtrl == 0 ? 0.75 : 0.5);
        }
        if (close) {
            physics.CommandDoors(door_left, false, 0);
            physics.CommandDoors(door_right, false, 0);
        }
    }
    // The exact comparison works because unloading clamps the amount to exactly 0.
    if (physics.LoadAmount == 0.f) {
        physics.SetLoad("", 0.0);
    }
}

// The texture search directory for the length of one board lookup.
class texture_directory_scope {
public:
    // The old directory is copied before the body replaces it, and the destructor puts it back on
    // each way out of the lookup, early returns included.
    explicit texture_directory_scope(std::string const &directory) : previous_(global_settings().textures_directory)
    {
        global_settings().textures_directory = directory;
    }
    ~texture_directory_scope() { global_settings().textures_directory = previous_; }
    texture_directory_scope(texture_directory_scope const &) = delete;
    texture_directory_scope &operator=(texture_directory_scope const &) = delete;

private:
    std::string previous_;
};

texture_ref fetch_texture(std::string const &name)
{
    // Without a renderer the result is 0, which the board code treats as no texture found.
    return global_renderer() != nullptr ? global_renderer()->Lookup_Texture(name, true, gl_srgb_alpha) : 0;
}

std::string timetable_train_name(TAutoDriver const *driver)
{
    return driver != nullptr ? driver->Timetable().TrainName : std::string();
}

std::string generated_board_name(TDynamicObject const &vehicle)
{
    auto const &sign = vehicle.DestinationSign;
    auto const *controlling = vehicle.ControllingDriver;
    // The board refers to the vehicle of the controlling driver, so the whole train shows one
    // timetable; without such a driver the vehicle names itself.
    auto const *carrier = controlling != nullptr && controlling->Vehicle != nullptr ? controlling->Vehicle : &vehicle;
    std::string train = timetable_train_name(controlling);
    if (train.empty()) {
        train = timetable_train_name(vehicle.Driver.get());
    }
    if (train.empty()) {
        train = "none";
    }
    // Script "board" on carrier "loco1" with no train name gives
    // "make:board?$timetable=loco1&_id1=none".
    std::string name = "make:" + sign.Script + "?$timetable=" + carrier->Name + "&_id1=" + train;
    if (!sign.Instance.empty()) {
        // An Instance other than "name" or "type" still adds the second id, with the value "none".
        std::string id = "none";
        if (sign.Instance == "name") {
            id = vehicle.Name;
        } else if (sign.Instance == "type") {
            id = vehicle.Physics != nullptr ? vehicle.Physics->TypeName : std::string();
        }
        name += "&_id2=" + id;
    }
    if (!sign.Parameters.empty()) {
        name += "&" + sign.Parameters;
    }
    return name;
}

sound_source stop_sound(TTimetable const &timetable, int kind)
{
    switch (kind) {
    case 1:
    case 3:
        return timetable.NextStopAnnouncement();
    case 2:
        return timetable.CurrentStopAnnouncement();
    default:
        return timetable.LastStopAnnouncement();
    }
}

// This index lies beyond the kinds 1 to 4, so no announcement kind can pick the chime by itself.
constexpr int chime_sound = 5;

// Failure bits and what they shift: adding this to a delay, or taking it off a threshold, makes
// the step it guards unreachable.
constexpr double disabling_shift = 100000001.0;
constexpr double shifted_mark = 1e8;

void shift_delay(double &value, double &saved, bool set)
{
    // The mark tells whether the value is already shifted. A delay of 0.5 becomes 100000001.5, and
    // setting it again changes nothing, so the saved 0.5 is not overwritten.
    if (set && value < shifted_mark) {
        saved = value;
        value += disabling_shift;
    } else if (!set && value > shifted_mark) {
        value = saved;
    }
}

void shift_threshold(double &value, double &saved, bool set)
{
    // Here the sign is the mark: 3.5 becomes -99999997.5, and only a negative value is restored. A
    // threshold of 0 is left alone.
    if (set && value > 0.0) {
        saved = value;
        value -= disabling_shift;
    } else if (!set && value < 0.0) {
        value = saved;
    }
}

namespace damage_bit {
constexpr int line_breaker = 1;
constexpr int notching = 2;
constexpr int converter = 4;
constexpr int compressor = 8;
constexpr int shunt_field = 16;
} // namespace damage_bit

} // namespace

// ---------------------------------------------------------------- load exchange

void TDynamicObject::QueueLoadExchange(int unload, int load, int sides)
{
    if (sides == 0) {
        return;
    }
    // Amounts add to what is still pending, while the sides are replaced and the timer restarts.
    // Queuing 10 and then 5 to unload leaves 15 for the doors given last.
    ExchangeUnload += static_cast<float>(unload);
    ExchangeLoad += static_cast<float>(load);
    ExchangeSides = sides;
    ExchangeTimer = 0.f;
    // A sleeping car gets no exchange step: wake it, and the step keeps it awake.
    if (Physics != nullptr) {
        Physics->Awake = true;
        Physics->IdleTime = 0.0;
    }
}

float TDynamicObject::ExchangeDoorCount() const
{
    if (Physics == nullptr) {
        return 0.f;
    }
    int const d = side_bit_of_left_doors(*this);
    float count = 0.f;
    // Only fully open doors on the requested sides count, so the result is 0, 1 or 2.
    if ((ExchangeSides & d) != 0 && Physics->Doors[door_left].IsOpen) {
        count += 1.f;
    }
    if ((ExchangeSides & (3 - d)) != 0 && Physics->Doors[door_right].IsOpen) {
        count += 1.f;
    }
    return count;
}

float TDynamicObject::LoadExchangeTime() const
{
    if ((ExchangeUnload < pending_limit && ExchangeLoad < pending_limit) || Physics == nullptr) {
        return 0.f;
    }
    // A speed that is not positive adds no time, which matches move_batches dropping such an
    // amount.
    auto const term = [](float amount, float speed) { return speed > 0.f ? amount / speed : 0.f; };
    float const time = term(ExchangeLoad, Physics->LoadSpeed) + term(ExchangeUnload, Physics->UnLoadSpeed);
    float const doors = ExchangeDoorCount();
    if (doors > 0.f) {
        return time / doors;
    }
    // With no door open yet, the estimate assumes that all requested sides will open. Loading 20
    // and unloading 30 at speed 10 takes 5 s through one side and 2.5 s through two.
    return ExchangeSides == 3 ? time / 2.f : time;
}

float TDynamicObject::LoadExchangeStep(double dt)
{
    if (Physics == nullptr) {
        return 0.f;
    }
    // The sag is updated before the test for pending work, so it follows the load even when no
    // exchange runs.
    update_load_sag(*this);
    if (ExchangeUnload < pending_limit && ExchangeLoad < pending_limit) {
        return 0.f;
    }
    Physics->IdleTime = 0.0;
    if (Physics->SpeedKmh < standing_speed) {
        exchange_at_stop(*this, dt);
    }
    // Speed is read again after the exchange. Above the limit both amounts are dropped, and the
    // test below then ends the exchange in this same call.
    if (Physics->SpeedKmh > standing_speed) {
        ExchangeUnload = 0.f;
        ExchangeLoad = 0.f;
    }
    // The next call returns at the earlier test, so the finish runs once for each queued exchange.
    if (ExchangeUnload < pending_limit && ExchangeLoad < pending_limit) {
        finish_exchange(*this);
    }
    return ExchangeUnload >= pending_limit ? ExchangeUnload : ExchangeLoad;
}

// ---------------------------------------------------------------- destination boards

void TDynamicObject::UpdateDestinationSigns(std::string const &destination, std::string const &sign)
{
    Destination = destination;
    // The text is kept in any case; only the board texture needs a sign submodel and fewer than
    // four replaceable skins.
    if (ReplaceableSkins.SkinCount >= 4 || DestinationSign.Submodel == nullptr) {
        return;
    }
    // The sign text takes precedence over the destination, and a generated board comes last. If
    // nothing applies, the previous texture stays.
    for (auto const *name : {&sign, &destination}) {
        if (auto const texture = DestinationSignRequest(*name); texture != 0) {
            DestinationSign.DestinationBoardTexture = texture;
            return;
        }
    }
    if (!DestinationSign.Script.empty() && destination != "none") {
        DestinationSign.DestinationBoardTexture = fetch_texture(generated_board_name(*this));
    }
}

texture_ref TDynamicObject::DestinationSignRequest(std::string const &name)
{
    if (name.empty()) {
        return 0;
    }
    texture_directory_scope const directory(BaseDir);
    if (name.starts_with("make:")) {
        return fetch_texture(name);
    }
    auto const plain = to_ascii_printable(name);
    auto const type = Physics != nullptr ? Physics->TypeName : std::string();
    // The board made for this vehicle type is preferred: "City" on type "111A" looks for
    // "city@111a" first, then "city".
    for (auto const &candidate : {plain + "@" + type, plain}) {
        if (auto const file = find_skin_file(to_lower_copy(candidate)); !file.empty()) {
            return fetch_texture(file);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- announcements, radio

void TDynamicObject::PlayAnnouncement(int kind, bool chime)
{
    auto const *driver = ControllingDriver != nullptr ? ControllingDriver : Driver.get();
    // The limits on kind also protect the index into Sounds below.
    if (DepartureSignalSounds.empty() || driver == nullptr || kind < 1 || kind > 4) {
        return;
    }
    auto const &timetable = driver->Timetable();
    for (;;) {
        auto const &sound = Announcements.Sounds[static_cast<std::size_t>(kind)];
        if (!sound.empty()) {
            auto const stop = stop_sound(timetable, kind);
            // The announcement and the stop's name are queued together or not at all.
            if (!stop.empty()) {
                auto const &chime_source = Announcements.Sounds[chime_sound];
                if (chime && !chime_source.empty()) {
                    Announcements.Queue.push_back(chime_source);
                    // Kind 3 passes through the loop twice, and clearing the flag keeps the chime
                    // from sounding again. The queue is then chime, Sounds[3], next stop,
                    // Sounds[4], last stop.
                    chime = false;
                }
                Announcements.Queue.push_back(sound);
                Announcements.Queue.push_back(stop);
            }
        }
        if (kind != 3) {
            return;
        }
        kind = 4; // the next stop, then the destination
    }
}

void TDynamicObject::RadioStop()
{
    if (Driver == nullptr || Physics == nullptr || !Physics->SafetySystem.HasRadioStop() || !Physics->RadioOn) {
        return;
    }
    Driver->HandleCommand("Emergency_brake", 1.0, 1.0, &Position, 10);
    // A driver under AI control has nobody to read the message, so it is shown only otherwise.
    if (!Driver->AIControlled) {
        vehicle_show_subtitle("!! RADIO-STOP !!", 0.f, 10.f, 0);
    }
}

// ---------------------------------------------------------------- failures

void TDynamicObject::SetDamageFlags(int flags)
{
    if (Physics == nullptr) {
        return;
    }
    auto &physics = *Physics;
    auto &saved = DamageRestore;
    if ((flags & damage_bit::line_breaker) != 0) {
        // This acts when the bit is set; clearing the bit later does not switch the main switch
        // back on.
        physics.SetMainSwitch(false, 2);
        physics.TripMotorOverloadRelay();
    }
    bool const notching = (flags & damage_bit::notching) != 0;
    if (notching) {
        physics.NotchingRelayOn = false;
    }
    // Called with the bit set or not: set shifts the delay, not set restores it if it was shifted.
    shift_delay(physics.IniCDelay, saved.IniCDelay, notching);
    // The converter trips only when ConverterStart is not 0.
    if ((flags & damage_bit::converter) != 0 && physics.ConverterStart != 0) {
        physics.ConverterOverloadTripped = true;
    }
    bool const compressor = (flags & damage_bit::compressor) != 0;
    shift_threshold(physics.MinCP, saved.MinCP, compressor);
    shift_threshold(physics.MinCP_B, saved.MinCP_B, compressor);
    bool const shunt = (flags & damage_bit::shunt_field) != 0;
    shift_delay(physics.SCDelay, saved.SCDelay, shunt);
    shift_delay(physics.SCDDelay, saved.SCDDelay, shunt);
    // Only the low eight bits are kept, so 0x102 is stored as 0x02.
    physics.DamageFlags = flags & 0xFF;
}
