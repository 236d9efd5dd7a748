// TDynamicObject: construction and destruction, the three-state part, the sound records and the small queries.
#include "vehicle/dynamic_object.h"

#include <cmath>
#include <utility>

#include "core/logs.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "vehicle/vehicle_animation.h"

namespace {

// Sound-proofing defaults as power ratios; the factors are their square roots.
constexpr std::array<std::array<float, 6>, 5> sound_proofing_ratios{{
    {1.f, 0.2f, 1.f, 0.65f, 0.2f, 0.2f},
    {0.2f, 1.f, 0.2f, 0.65f, 0.65f, 0.65f},
    {0.2f, 0.2f, 0.2f, 0.65f, 0.65f, 1.f},
    {0.01f, 0.01f, 0.01f, 0.2f, 0.2f, 1.f},
    {1.f, 1.f, 1.f, 1.f, 1.f, 1.f},
}};

// Accepts null, so Apply can run on a part whose model lacks some of the three sub-models.
void show(TSubModel *submodel, bool visible)
{
    if (submodel != nullptr) {
        submodel->visible = visible ? 1 : 0;
    }
}

} // namespace

// ---------------------------------------------------------------- TThreeStatePart

void TThreeStatePart::Clear() { *this = TThreeStatePart{}; }

// Only the pointers change here: the flags keep their values and nothing is shown or hidden until
// Apply. A null model leaves an earlier binding in place; Clear is what removes it.
void TThreeStatePart::Init(std::string const &name, TModel3d *model)
{
    if (model == nullptr) {
        return;
    }
    SubmodelOn = model->FindSubModel(name + "_on");
    SubmodelOff = model->FindSubModel(name + "_off");
    SubmodelXOn = model->FindSubModel(name + "_xon");
}

int TThreeStatePart::StateCount() const
{
    if (SubmodelXOn != nullptr) {
        return 2;
    }
    return SubmodelOn != nullptr ? 1 : 0;
}

// Bits other than 1 and 256 are ignored, so 2 counts as off. The flags are independent: 257 = 256
// + 1 sets both. The models stay as they are until Apply.
void TThreeStatePart::SetState(int state)
{
    IsOn = (state & on) != 0;
    IsXOn = (state & xon) != 0;
}

void TThreeStatePart::Apply() const
{
    show(SubmodelOn, IsOn);
    // The off part needs both flags clear, so in the xon state it is hidden even when the model
    // has no "_xon" sub-model to take its place.
    show(SubmodelOff, !IsOn && !IsXOn);
    show(SubmodelXOn, IsXOn);
}

// ---------------------------------------------------------------- sound records

TCouplerSounds::TCouplerSounds()
{
    // Goes through all(), so a sound added to the struct but not to that list would miss these
    // settings.
    for (auto *sound : all()) {
        *sound = sound_source{3, 50.0};
    }
}

std::array<sound_source *, TCouplerSounds::count> TCouplerSounds::all()
{
    // The order is a contract with callers that match sounds to keys by index. The pointers lead
    // into this very object, so they must not outlive it or be used for a copy.
    return {&CouplerAttach, &BrakeHoseAttach, &MainHoseAttach, &ControlAttach, &GangwayAttach, &HeatingAttach,
            &CouplerDetach, &BrakeHoseDetach, &MainHoseDetach, &ControlDetach, &GangwayDetach, &HeatingDetach,
            &CouplerStretch, &CouplerStretchLoud, &BufferClamp, &BufferClampLoud, &AdapterAttach, &AdapterRemove};
}

TDoorSounds::TDoorSounds()
{
    for (auto *sound : all()) {
        *sound = sound_source{0, 50.0};
    }
}

std::array<sound_source *, TDoorSounds::count> TDoorSounds::all()
{
    // These point into this record; growing the vector that holds it may move the record and leave
    // them dangling.
    return {&Open, &Close, &Lock, &Unlock, &StepOpen, &StepClose, &Permit};
}

TAnnouncements::TAnnouncements()
{
    for (auto &sound : Sounds) {
        sound = sound_source{0, 50.0};
    }
}

// ---------------------------------------------------------------- TDynamicObject

TDynamicObject::TDynamicObject()
{
    for (std::size_t row = 0; row < SoundProofing.size(); ++row) {
        for (std::size_t column = 0; column < SoundProofing[row].size(); ++column) {
            // Turns a power ratio into an amplitude factor: 0.01 becomes 0.1 and 0.2 becomes about
            // 0.447, while 1 stays 1.
            SoundProofing[row][column] = std::sqrt(sound_proofing_ratios[row][column]);
        }
    }
    MechSpring.rest_length = 0.01;
}

// Explicit resets run before any member is destroyed, so the driver and the physics go while the
// remaining fields are still alive. Leaving it to the implicit order would first destroy the
// fields declared after Driver.
TDynamicObject::~TDynamicObject()
{
    // The driver may still reach into the physics while it goes, so it goes first.
    Driver.reset();
    Physics.reset();
    AnimatedSubmodels.reset();
    MedLog.close();
}

TSubModel *TDynamicObject::GetSubmodel(TModel3d *model, std::string name)
{
    return model != nullptr ? model->FindSubModel(name) : nullptr;
}

// Half the space diagonal of the W, L, H box. For 3, 12 and 4 the root of 9 + 144 + 16 is 13,
// giving 6.5. Without physics the radius is 0.
double TDynamicObject::Radius() const
{
    if (Physics == nullptr) {
        return 0.0;
    }
    auto const w = static_cast<float>(Physics->W);
    auto const l = static_cast<float>(Physics->L);
    auto const h = static_cast<float>(Physics->H);
    return 0.5f * std::sqrt(w * w + l * l + h * h);
}

bool TDynamicObject::HasCurrentCollectors() const
{
    return Physics != nullptr && Physics->EnginePowerSource.SourceType == power_source_kind::current_collector;
}

TAnimPantograph *TDynamicObject::PantographRecord(int index)
{
    // as_const picks the const overload, without which this would call itself forever. Casting the
    // const away is sound because this object is not const here.
    return const_cast<TAnimPantograph *>(std::as_const(*this).PantographRecord(index));
}

TAnimPantograph const *TDynamicObject::PantographRecord(int index) const
{
    // With a count of 2, indices 0 and 1 pass. The result can still be null inside the range, when
    // the record holds no pantograph object, so callers must test it.
    if (PantographAnimations == nullptr || index < 0 || index >= AnimationCounts[anim_kind::pantograph]) {
        return nullptr;
    }
    return PantographAnimations[index].Pantograph.get();
}

// Three-state parts are rewritten unconditionally, flags first and then Apply, which reads them.
// Buttons go through Turn, which leaves one that is already off untouched and plays the off sound
// for one that was on.
void TDynamicObject::ClearPartVisuals()
{
    PartsChanged = false;
    for (auto *parts : {&CouplerVisuals[0], &CouplerVisuals[1]}) {
        parts->SetState(0);
        parts->Apply();
    }
    for (auto &part : HoseVisuals) {
        part.SetState(0);
        part.Apply();
    }
    for (auto &part : HeadlampParts) {
        part.SetState(0);
        part.Apply();
    }
    for (auto &button : CableParts) {
        button.Turn(false);
    }
    for (auto &button : EndSignalParts) {
        button.Turn(false);
    }
    for (auto &button : DriverFigures) {
        button.Turn(false);
    }
    for (auto &button : ShutterParts) {
        button.Turn(false);
    }
}

// Encodes three cases in one bit of each mask: negative clears both, zero sets only the first,
// positive sets both. The second bit is thus never left set without the first. Other vehicles'
// bits survive, since only DriverMaskBit is touched: with bit 4 and masks 1 and 5, a zero value
// gives 5 and 1.
void TDynamicObject::SetOverheadState(float overhead)
{
    if (ControllingDriver == nullptr) {
        return;
    }
    auto &masks = ControllingDriver->VehicleMasks;
    if (overhead < 0.f) {
        masks[0] &= ~DriverMaskBit;
        masks[1] &= ~DriverMaskBit;
    } else if (overhead == 0.f) {
        masks[0] |= DriverMaskBit;
        masks[1] &= ~DriverMaskBit;
    } else {
        masks[0] |= DriverMaskBit;
        masks[1] |= DriverMaskBit;
    }
}

// Asks the vehicle's own driver, not ControllingDriver, which may be a different one.
int TDynamicObject::DriverRouteChoice(TTrack const *track) const
{
    return Driver != nullptr ? Driver->RouteChoice(track) : 0;
}

// The matrix is stored by columns, so m[0..2], m[4..6] and m[8..10] are the left, up and front
// axes. The point (0, 0, 5) therefore lands 5 along the front axis from Position, which is added
// separately because the matrix's own translation column is kept at zero.
glm::dvec3 TDynamicObject::local_to_world(glm::dvec3 const &point) const
{
    auto const &m = ModelMatrix;
    return {m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12] + Position.x,
            m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13] + Position.y,
            m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14] + Position.z};
}
