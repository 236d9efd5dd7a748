// Vehicle creation from a scenery entry: physics, vehicle settings, driver, appearance, parts, sections and placement.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser_numbers.h"
#include "core/random.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/driver_handle.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "resources/submodel.h"
#include "scene/track.h"

namespace {

// Road vehicles keep to the right of the road's axis; none on a road narrower than this, metres.
constexpr double narrow_road = 3.5;

// The scenery's driver words to the creation's kinds: "1" front cab, "2" rear cab.
std::string driver_code(std::string const &kind)
{
    // Words not listed pass through unchanged, so "1", "2" and "p" can be given directly.
    // Passenger and nobody become an empty code, for which CreateDriver makes no driver.
    if (kind == "headdriver") {
        return "1";
    }
    if (kind == "reardriver") {
        return "2";
    }
    if (kind == "passenger" || kind == "nobody") {
        return {};
    }
    return kind;
}

int cab_of(std::string const &code)
{
    // The front cab gives 1, the rear cab -1 and all other codes 0, meaning no occupied cab.
    if (code == "1") {
        return 1;
    }
    return code == "2" ? -1 : 0;
}

// The number right after the first occurrence of the letter; fallback when the letter is absent.
double number_after(std::string const &code, char letter, double fallback)
{
    // The search starts at 1 to pass over the letter that names the code. For "WF12P50" and 'F',
    // the text from "12" on is handed to the number reader.
    auto const at = code.find(letter, 1);
    if (at == std::string::npos) {
        return fallback;
    }
    return token_to_double(code.substr(at + 1));
}

std::string without_extension(std::string name)
{
    auto const dot = name.rfind('.');
    auto const slash = name.rfind('/');
    // A dot counts only after the last slash: "a/skin.dds" becomes "a/skin", while "a.b/skin"
    // stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        name.erase(dot);
    }
    return name;
}

// Lateral offset of a road vehicle of width W on a road of width w.
double road_offset(double w, double W, bool moving)
{
    if (w < narrow_road) {
        return 0.0;
    }
    // The room left beside the vehicle picks the case. With W 2.5, a w of 9 leaves 2.0 and gives
    // -2.0, a w of 7 leaves 1.0 and gives -1.75, and a w of 5 leaves 0 and gives -1.325.
    double const moving_offset = w / 2 - W > 1.5 ? -W / 2 - 0.75 : (w / 2 - W > 0.1 ? -w / 4 : -W / 2 - 0.075);
    if (moving) {
        return moving_offset;
    }
    double const kerb = -(w / 2 - W / 2 - 0.2); // standing 0.2 m inside the road edge
    // A positive value means the vehicle is too wide to stand at the edge, so the moving offset is
    // used instead. With w 7 and W 2.5 the kerb offset is -2.05.
    return kerb > 0.0 ? moving_offset : kerb;
}

} // namespace

double TDynamicObject::Init(std::string const &name, std::string const &directory, std::string const &skin,
                            std::string const &type, TTrack *track, double offset, std::string const &driver_kind,
                            double velocity, std::string const &trainset_name, float load_amount,
                            std::string const &load_type, bool reversed, std::string const &vehicle_settings)
{
    Direction = reversed ? 0 : 1;
    BaseDir = "dynamic/" + directory + "/";
    Name = name;
    auto const kind = driver_code(driver_kind);
    // Physics takes the speed in the vehicle's own frame, so a reversed vehicle gets it negated.
    Physics = std::make_unique<TVehiclePhysics>(Direction == 0 ? -velocity : velocity, type, Name, cab_of(kind));
    // On failure Init returns 0.0 and leaves the object half built: Physics exists, but no model,
    // parts or driver do.
    if (!Physics->ReadFizFile(BaseDir)) {
        report_error("Bad vehicle: failed to locate definition file \"" + directory + "/" + type + ".fiz\"",
                     log_types::generic);
        return 0.0;
    }
    // The load comes first, then the mass that includes it, and only then the parameter check.
    Physics->SetLoad(load_type, load_amount);
    Physics->MassWithLoad();
    if (!Physics->CheckParameters(velocity != 0.0)) {
        report_error("Parameters mismatch: dynamic object " + Name + " from \"" + directory + "/" + type + "\"",
                     log_types::generic);
        return 0.0;
    }
    set_start_controls(kind, cab_of(kind), velocity);
    // These settings need the definition file already read, as they adjust values held by Physics
    // such as the load limit and the wheel flat.
    ApplyVehicleSettings(vehicle_settings);
    if (track != nullptr && (Physics->Category & 2) != 0) {
        set_road_offset(*track, velocity != 0.0);
    }
    // A vehicle in a named trainset gets its driver without the take-over at start.
    CreateDriver(kind, !trainset_name.empty());
    MechSpring.init(125.0, 0.002);
    ShakeParams = {0.05, 0.0, 0.1, 0.2, 0.2, 0.1, 2.0};
    ViewShake = {};
    // The binding steps below look submodels up by name in Model and InteriorModel, so they have
    // to follow the loading of the appearance.
    LoadAppearance(type, without_extension(skin));
    bind_parts();
    bind_sections();
    CollectLoadPlaces();
    DistributeLoad();
    bind_buffers();
    // Without a track the vehicle is complete but not placed, and 0.0 is returned here as well.
    // Callers cannot take 0.0 as proof of a failure.
    if (track == nullptr) {
        return 0.0;
    }
    PlacedTrackName = track->name;
    start_wheel_clatter(*track, offset);
    track->AddVehicle(this);
    AxleCount = 2;
    double const length = Physics->L;
    // With L below 0.4 the bounds would cross: the upper one never falls below the lower.
    double const wanted = std::max(Physics->Ad, Physics->Bd);
    // With L 12, an axle spacing of 8 is kept and one of 20 is cut to 11.8. A value that is not
    // finite becomes 0.2 first, because clamping would let NaN through.
    AxleDistance =
        static_cast<float>(std::clamp(std::isfinite(wanted) ? wanted : 0.2, 0.2, std::max(0.2, length - 0.2)));
    place_axles(track, offset);
    Move(0.0001);
    UpdateTrackRegistration();
    // The copy follows Move, so physics starts from the final position, with x negated and y and z
    // exchanged.
    Physics->Position = {-Position.x, Position.z, Position.y};
    bind_bogies();
    return length;
}

void TDynamicObject::set_start_controls(std::string const &kind, int cab, double velocity)
{
    Physics->MainCtrlPos = Physics->MainCtrlNeutralPosition();
    bool const moving = velocity != 0.0;
    // Only a moving vehicle with an occupied cab starts with the handle in the running position.
    // One without a driver, or at rest, starts in neutral.
    int const index = moving && cab != 0 ? handle_position::running : handle_position::neutral;
    double const position = Physics->TrainHandle != nullptr ? Physics->TrainHandle->PositionTable(index) : 0.0;
    // The independent brake holds a vehicle that has someone aboard and is practically at rest.
    if (!kind.empty() && std::fabs(velocity) < 1.0 && Physics->BrakeSystem != 1) {
        Physics->IncreaseIndependentBrake(10);
    }
    Physics->SetBrakeHandlePosition(position);
}

void TDynamicObject::ApplyVehicleSettings(std::string const &settings)
{
    std::size_t start = 0;
    // A missing separator makes end the text's size, so start passes it and the loop stops. An
    // empty text gives one empty code, which is skipped.
    while (start <= settings.size()) {
        // The dot separates codes, so "BG.WF2P50.L40" gives three. No number can hold a decimal
        // point: "L40.5" reads as "L40" and an ignored "5".
        auto const end = std::min(settings.find('.', start), settings.size());
        auto const code = settings.substr(start, end - start);
        start = end + 1;
        if (code.empty()) {
            continue;
        }
        switch (code[0]) {
        case 'B': apply_brake_code(code); break;
        case 'W':
            if (code.size() > 2) {
                apply_wheel_code(code);
            }
            break;
        case 'L': set_max_load(token_to_double(code.substr(1))); break;
        default: break; // 'T' and the valve faults change nothing yet
        }
    }
}

void TDynamicObject::set_max_load(double load)
{
    // An unusable number leaves the limit from the definition file. The clamp is needed because
    // converting a double outside the float range is undefined.
    if (std::isfinite(load)) {
        double const limit = std::numeric_limits<float>::max();
        Physics->MaxLoad = static_cast<float>(std::clamp(load, -limit, limit));
    }
}

void TDynamicObject::apply_brake_code(std::string const &code)
{
    write_log_str("Wpis hamulca: " + code, log_types::generic);
    // The letters after 'B' act one by one in the order written, each on the state the previous
    // one left.
    for (std::size_t i = 1; i < code.size(); ++i) {
        switch (code[i]) {
        case 'G': Physics->SetBrakeDelay(1); break;
        case 'P': Physics->SetBrakeDelay(2); break;
        case 'R': Physics->SetBrakeDelay(4); break;
        case 'M':
            Physics->SetBrakeDelay(4);
            Physics->SetBrakeDelay(12);
            break;
        case 'T':
            Physics->DecreaseBrakeLoadSetting();
            Physics->DecreaseBrakeLoadSetting();
            break;
        case 'H':
            // The load setting is changed only by steps, so a target is reached by repeating them.
            // This goes two up and one down; with the setting stopped at its top on the way, it
            // ends one below it.
            Physics->IncreaseBrakeLoadSetting();
            Physics->IncreaseBrakeLoadSetting();
            Physics->DecreaseBrakeLoadSetting();
            break;
        case 'F':
            Physics->IncreaseBrakeLoadSetting();
            Physics->IncreaseBrakeLoadSetting();
            break;
        default: break;
        }
    }
}

void TDynamicObject::apply_wheel_code(std::string const &code)
{
    // In "WF10P30R5" the flat is 10, applied with a chance of 30 percent, plus a random extra of
    // up to 5. Without 'P' it always applies, and without 'R' nothing is added.
    double const size = number_after(code, 'F', 0.0);
    double const probability = number_after(code, 'P', 100.0);
    double const extra = number_after(code, 'R', 0.0);
    // The draw is made even at 100 percent, so each wheel code takes a number from the
    // simulation's random sequence. The second condition keeps a draw of exactly 100 from
    // cancelling a certain flat.
    if (random_uniform_sim(0.0, 100.0) >= probability && probability < 100.0) {
        return;
    }
    double const added = extra > 0.0 ? random_uniform_sim(0.0, extra) : 0.0;
    // Huge sizes saturate on reading; their sum may not leave the flat undefined.
    double const grown = Physics->WheelFlat + size + added;
    if (std::isfinite(grown)) {
        Physics->WheelFlat = grown;
    }
}

void TDynamicObject::set_road_offset(TTrack const &track, bool moving)
{
    double lateral = road_offset(track.HalfWidth(), Physics->W, moving);
    // On a track with no previous one the offset changes sides, so -1.75 becomes 1.75.
    if (lateral < 0.0 && track.PreviousTrack == nullptr) {
        lateral = -lateral;
    }
    Physics->BodyOffsetLateral = lateral;
    HornTones = 0;
}

void TDynamicObject::CreateDriver(std::string const &kind, bool no_take_over)
{
    // Both cab codes create a driver the same way; which cab is used was already passed to Physics
    // by Init.
    if (kind == "1" || kind == "2") {
        Driver = std::make_unique<TAutoDriver>(true, this, true);
        if (!no_take_over) {
            Driver->TakeOverAtStart();
            double speed = Physics != nullptr ? Physics->Velocity * 3.6 : 0.0;
            // Physics holds the speed in the vehicle's frame, and this brings both directions to
            // one sign: a Velocity of 10 with Direction 1 and one of -10 with Direction 0 both
            // give -36.
            if (Direction == 1) {
                speed = -speed;
            }
            Driver->HandleCommand("Timetable:", speed, 0.0, nullptr, 0);
        }
    } else if (kind == "p") {
        Driver = std::make_unique<TAutoDriver>(true, this, false);
    }
}

TModel3d *TDynamicObject::LoadModel(std::string const &load_name)
{
    // An empty name becomes "none", so a vehicle can supply a model for its unloaded state.
    auto const name = load_name.empty() ? std::string("none") : load_name;
    TModel3d *model = nullptr;
    auto const mapped = LoadModelNames.find(name);
    if (mapped != LoadModelNames.end()) {
        model = load_content_model(BaseDir + mapped->second, false);
    }
    // Names are tried from the most specific to the general: the vehicle's own mapping, then type
    // and load as in "wagon_coal", then "coal" alone. A miss is expected on the way, so errors are
    // not logged.
    if (model == nullptr && Physics != nullptr) {
        model = load_content_model(BaseDir + Physics->TypeName + "_" + name, false);
    }
    if (model == nullptr) {
        model = load_content_model(BaseDir + name, false);
    }
    if (model != nullptr && model->root != nullptr) {
        model->root->flags |= submodel_flags::animated;
    }
    return model;
}

TModel3d *TDynamicObject::load_content_model(std::string const &path, bool log_errors)
{
    if (!is_path_inside_data_tree(path)) {
        // The path is resolved only for its report; the result is dropped and the caller gets
        // null, as for a model that cannot be found.
        resolve_file_path(path, path_origin::content); // reports the refusal
        return nullptr;
    }
    return model_cache::find_or_load(path, true, log_errors);
}

void TDynamicObject::bind_parts()
{
    static char const *const coupler_names[] = {"coupler1", "coupler2"};
    // The order is relied on elsewhere: hose_class computes the index as four per hose, with the
    // alternative parts two places after the regular ones.
    static char const *const hose_names[] = {"cpneumatic1", "cpneumatic2", "cpneumatic1r", "cpneumatic2r",
                                             "pneumatic1",  "pneumatic2",  "pneumatic1r",  "pneumatic2r"};
    static char const *const cable_names[] = {"cctrl1", "cctrl2", "cpass1", "cpass2"};
    // collect_available_lights finds these by position: two single signals per end, then the
    // pairs, then the boards. Adding a name in between would shift its indices.
    static char const *const end_signal_names[] = {"endsignal12", "endsignal13", "endsignal22", "endsignal23",
                                                   "endsignals1", "endsignals2", "endtab1",     "endtab2"};
    static char const *const headlamp_names[] = {"headlamp11",   "headlamp12",   "headlamp13",   "headlamp21",
                                                 "headlamp22",   "headlamp23",   "headsignal12", "headsignal13",
                                                 "headsignal22", "headsignal23"};
    for (std::size_t i = 0; i < CouplerVisuals.size(); ++i) {
        // The loops run over the member arrays, so each name table must have at least as many
        // entries as its array.
        CouplerVisuals[i].Init(coupler_names[i], Model);
    }
    for (std::size_t i = 0; i < HoseVisuals.size(); ++i) {
        HoseVisuals[i].Init(hose_names[i], Model);
    }
    for (std::size_t i = 0; i < CableParts.size(); ++i) {
        CableParts[i].Init(cable_names[i], Model, false);
    }
    for (std::size_t i = 0; i < EndSignalParts.size(); ++i) {
        EndSignalParts[i].Init(end_signal_names[i], Model, false);
    }
    for (std::size_t i = 0; i < HeadlampParts.size(); ++i) {
        HeadlampParts[i].Init(headlamp_names[i], Model);
    }
    // The available lights are derived from which parts were found, so the end signals and
    // headlamps must be bound before this.
    collect_available_lights();
    DriverFigures[0].Init("mechanik1", InteriorModel, false);
    DriverFigures[1].Init("mechanik2", InteriorModel, false);
    if (Physics->WaterShutters) {
        ShutterParts[0].Init("shutters1", Model, false);
    }
    if (Physics->WaterAuxShutters) {
        ShutterParts[1].Init("shutters2", Model, false);
    }
    ClearPartVisuals();
}

void TDynamicObject::collect_available_lights()
{
    // Per end: the end signals 2, 3, the pair of signals, the board; the lamps 1, 2, 3; the head signals 2, 3.
    for (int end = 0; end < 2; ++end) {
        int bits = 0;
        auto const signal = [&](int index, int bit) {
            if (EndSignalParts[index].HasParts()) {
                bits |= bit;
            }
        };
        auto const lamp = [&](int index, int bit) {
            if (HeadlampParts[index].HasParts()) {
                bits |= bit;
            }
        };
        // For end 1 the single signals are parts 2 and 3, the pair is 5 and the board 7; its lamps
        // are 3 to 5 and its head signals 8 and 9.
        signal(end * 2, 1 << 5);
        signal(end * 2 + 1, 1 << 1);
        // A pair sets the same bits as both single signals together, 2 | 32 = 34, so either way of
        // modelling them gives the same answer.
        signal(4 + end, 2 | 32);
        signal(6 + end, 1 << 6);
        lamp(end * 3, 1 << 2);
        lamp(end * 3 + 1, 1 << 4);
        lamp(end * 3 + 2, 1 << 0);
        lamp(6 + end * 2, 1 << 8);
        lamp(7 + end * 2, 1 << 7);
        LightsAvailable[end] = bits;
    }
}

void TDynamicObject::bind_sections()
{
    if (InteriorModel != nullptr) {
        for (int cab = 0; cab < 3; ++cab) {
            auto *const section = GetSubmodel(InteriorModel, "cab" + std::to_string(cab));
            // A cab that is missing leaves its slot untouched, and the index still matches the cab
            // number for the others.
            if (section != nullptr) {
                AddInteriorSection({section, nullptr, 0});
                CabSubmodels[static_cast<std::size_t>(cab)] = section;
            }
        }
        bool const lit = Physics->CompartmentLightsStart == 1;
        // English and Polish names are both collected, and a model may use either or a mix of
        // them.
        for (auto const *base : {"corridor", "korytarz", "compartment", "przedzial"}) {
            CollectInteriorSections(InteriorModel, base, lit);
        }
    }
    if (Model != nullptr) {
        FindDestinationSignSubmodel(Model);
        CollectInteriorSections(Model, "external_load", false);
    }
}

void TDynamicObject::bind_buffers()
{
    if (Model == nullptr) {
        return;
    }
    Buffers = {GetSubmodel(Model, "buffer_left01"), GetSubmodel(Model, "buffer_left02"),
               GetSubmodel(Model, "buffer_right01"), GetSubmodel(Model, "buffer_right02")};
    for (auto *buffer : Buffers) {
        // A missing buffer stays null in its slot, so the order left 1, left 2, right 1, right 2
        // holds.
        if (buffer != nullptr) {
            buffer->flags |= submodel_flags::animated;
        }
    }
}

void TDynamicObject::bind_bogies()
{
    if (Model == nullptr) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        auto *bogie = GetSubmodel(Model, "bogie" + std::to_string(i + 1));
        // The second spelling, "boogie01", is tried only when "bogie1" is absent. If neither
        // exists, the slot is set to null.
        if (bogie == nullptr) {
            bogie = GetSubmodel(Model, "boogie0" + std::to_string(i + 1));
        }
        if (bogie != nullptr) {
            bogie->flags |= submodel_flags::animated;
        }
        Bogies[static_cast<std::size_t>(i)] = bogie;
    }
}

void TDynamicObject::start_wheel_clatter(TTrack const &track, double offset)
{
    double const rail = track.SoundDistance;
    // Written this way the test also rejects NaN, and it keeps a zero joint spacing away from
    // fmod.
    if (!(rail > 0.0)) {
        return;
    }
    double const half_length = 0.5 * Physics->L;
    for (auto &clatter : WheelClatter) {
        // A reversed vehicle has its axles mirrored along the track.
        double const along = Direction == 0 ? -clatter.Offset : clatter.Offset;
        double const distance = std::fmod(along - half_length + offset, rail);
        // fmod keeps the sign of its first argument, so a negative result is moved up by one rail.
        // With L 20, axle offset 0, track offset 5 and rail 25, the value is -5 and becomes 20.
        clatter.Distance = distance < 0.0 ? distance + rail : distance;
    }
}

void TDynamicObject::AddInteriorSection(TInteriorSection const &section)
{
    InteriorSections.push_back(section);
}

int TDynamicObject::CollectInteriorSections(TModel3d *model, std::string const &base, bool lit)
{
    int found = 0;
    for (int n = 0;; ++n) {
        auto *section = GetSubmodel(model, base + std::to_string(n));
        // Numbers below ten may also be written with a leading zero, so "corridor1" and
        // "corridor01" both match, the plain form first.
        if (section == nullptr && n <= 9) {
            section = GetSubmodel(model, base + "0" + std::to_string(n));
        }
        if (section == nullptr) {
            // Numbering may begin at 0 or 1, so only a gap from 1 on ends the search. With 1, 2
            // and 4 present, 4 is not collected.
            if (n >= 1) {
                break;
            }
            continue;
        }
        if (lit) {
            section->SetGlowThreshold(2.f, false, false);
        }
        AddInteriorSection({section, nullptr, 0});
        ++found;
    }
    return found;
}

bool TDynamicObject::FindDestinationSignSubmodel(TModel3d *model)
{
    if (model == nullptr || model->root == nullptr) {
        return false;
    }
    auto const [glows, submodel] = model->root->FindSkin4User();
    // On failure the sign is left as it was. UpdateDestinationSigns sets no board texture while
    // Submodel is null.
    if (submodel == nullptr) {
        return false;
    }
    DestinationSign.Submodel = submodel;
    DestinationSign.HasLight = glows;
    return true;
}
