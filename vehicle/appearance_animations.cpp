// The animation keys of the appearance file: counts, bindings by prefix, pantograph geometry and keyframe entries.
#include "vehicle/appearance_reader.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include <glm/mat4x4.hpp>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "physics/vehicle_physics.h"
#include "resources/anim2.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

namespace appearance {

namespace {

// More records than this are refused: the counts come from the file.
constexpr long long animation_record_limit = 4096;

// Tells a count from the next key without converting it: an optional sign, an optional point, then
// a digit. "-.5" and "12abc" pass, while "-" and "animwheelprefix:" do not.
bool has_leading_number(std::string const &token)
{
    std::size_t at = 0;
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) {
        ++at;
    }
    if (at < token.size() && token[at] == '.') {
        ++at;
    }
    return at < token.size() && token[at] >= '0' && token[at] <= '9';
}

// Records of all kinds share one array, grouped by kind in ascending order, so a kind starts at
// the sum of the counts before it. With counts 8, 4, 2 the third kind starts at 12.
int first_record_of(TDynamicObject const &vehicle, int kind)
{
    int first = 0;
    for (int k = 0; k < kind; ++k) {
        first += vehicle.AnimationCounts[static_cast<std::size_t>(k)];
    }
    return first;
}

// The number is zero-based and must be below the kind's own count. The bounds test covers the
// whole array only, so a larger number would reach a record of the next kind.
TAnim *record_of(TDynamicObject &vehicle, int kind, int number)
{
    auto const index = static_cast<std::size_t>(first_record_of(vehicle, kind) + number);
    return index < vehicle.Animations.size() ? &vehicle.Animations[index] : nullptr;
}

int count_of(TDynamicObject const &vehicle, int kind)
{
    return vehicle.AnimationCounts[static_cast<std::size_t>(kind)];
}

// Flags the part as animated when it is found. A null result is for the caller to handle, as
// models may lack a named part.
TSubModel *bind_part(TDynamicObject &vehicle, std::string const &name)
{
    auto *part = vehicle.GetSubmodel(vehicle.Model, name);
    if (part != nullptr) {
        part->flags |= submodel_flags::animated;
    }
    return part;
}

glm::vec3 local_translation(TSubModel const &node)
{
    // The fourth column of the matrix holds the translation; a node without a matrix sits at its
    // parent's origin.
    return node.matrix != nullptr ? glm::vec3((*node.matrix)[3]) : glm::vec3(0.f);
}

// Gives the volume scale of the matrix: 1 for a pure rotation, 8 for a uniform scale of 2.
float upper_left_determinant(glm::mat4 const &m)
{
    // along the first row; column-major storage, so m[column][row]
    return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
           m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
}

// Sized once: records and the pantograph list point into both arrays.
void create_animation_records(TDynamicObject &vehicle)
{
    vehicle.Animations.resize(static_cast<std::size_t>(vehicle.AnimationTotal));
    int slots = 0;
    std::size_t at = 0;
    for (int kind = 0; kind < anim_kind::count; ++kind) {
        for (int i = 0; i < count_of(vehicle, kind); ++i, ++at) {
            auto &record = vehicle.Animations[at];
            // Only the first pantograph record is kept. The others follow it directly in the
            // array, so the pointer is later indexed like an array of count_of(pantograph)
            // records.
            if (kind == anim_kind::pantograph && vehicle.PantographAnimations == nullptr) {
                vehicle.PantographAnimations = &record;
            }
            // Init returns how many sub-model slots the record takes, and the running sum gives
            // each record its own range. If three records take 1, 5 and 5 slots, they start at 0,
            // 1 and 6.
            record.SlotIndex = slots;
            slots += record.Init(kind, 0);
        }
    }
    if (slots == 0) {
        return;
    }
    vehicle.AnimatedSubmodels = std::make_unique<TSubModel *[]>(static_cast<std::size_t>(slots));
    // The pointers need a second pass, because the shared slot array can be allocated only once
    // the total is known.
    for (auto &record : vehicle.Animations) {
        if (record.SlotCount() > 0) {
            record.Slots = &vehicle.AnimatedSubmodels[static_cast<std::size_t>(record.SlotIndex)];
        }
    }
}

// Reads one count per kind, in kind order, until a token is not a number, a count is negative or
// the input ends. Kinds not reached keep 0. The token that is not a number goes to leftover, since
// it is already taken from the stream and is probably the next key.
void read_animation_counts(reader &input, std::string &leftover)
{
    auto &vehicle = input.vehicle;
    vehicle.AnimationCounts.fill(0);
    // Summed in a wider type, so that several large int counts cannot overflow before the limit is
    // tested.
    long long total = 0;
    for (int kind = 0; kind < anim_kind::count; ++kind) {
        auto token = input.kept_token();
        if (token.empty()) {
            break;
        }
        if (!has_leading_number(token)) {
            leftover = to_lower_copy(token);
            break;
        }
        int const value = token_to_int(token);
        if (value < 0) {
            break;
        }
        vehicle.AnimationCounts[static_cast<std::size_t>(kind)] = value;
        total += value;
    }
    // One excessive total discards every count. The binding functions then loop zero times instead
    // of asking for records that were never made.
    if (total > animation_record_limit) {
        report_error("Bad model: animation count out of range in \"" + input.path + "\"", log_types::model);
        vehicle.AnimationCounts.fill(0);
        total = 0;
    }
    vehicle.AnimationTotal = static_cast<int>(total);
    create_animation_records(vehicle);
}

// Binds sub-models named prefix1, prefix2 and so on to the wheel records, then sorts the wheels
// into groups by the axle arrangement. The "animations:" counts must have been read before, as
// they create the records.
void bind_wheels(reader &input, std::string const &prefix)
{
    auto &vehicle = input.vehicle;
    auto const &physics = *vehicle.Physics;
    int const count = count_of(vehicle, anim_kind::wheel);
    // The distance grows with the wheel diameter: a draw factor of 1 and D of 1 give 200, stored
    // squared as 40000.
    float const reach = global_settings().draw_range_factor * physics.D * 200.f;
    for (int i = 0; i < count; ++i) {
        auto &record = *record_of(vehicle, anim_kind::wheel, i);
        record.Submodel = bind_part(vehicle, prefix + std::to_string(i + 1));
        if (record.Submodel != nullptr) {
            record.Updater = &TDynamicObject::UpdateAxle;
            record.LodDistanceSquared = reach * reach;
        }
        // Set even when the part is missing, so group 1 is the default for each wheel the axle
        // text does not reach.
        record.Group = 1;
    }
    // With all three diameters equal the group makes no difference to size, so all wheels stay in
    // group 1.
    if (count == 0 || (physics.D == physics.Dl && physics.D == physics.Dt)) {
        return;
    }
    // A letter stands for that many driven axles (A = 1), a digit for that many carrying ones:
    // those before the first letter in group 0, those after it in group 2.
    int r = 0;
    // pending is the group for carrying axles: 0 until a letter is met, 2 afterwards. "1B1" with
    // four wheels gives groups 0, 1, 1, 2. Other characters are skipped, and r never passes the
    // number of records.
    int pending = 0;
    for (char c : physics.Axle) {
        if (c >= 'A' && c <= 'J') {
            for (int n = c - 'A' + 1; n > 0 && r < count; --n) {
                record_of(vehicle, anim_kind::wheel, r++)->Group = 1;
            }
            pending = 2;
        } else if (c >= '1' && c <= '9') {
            for (int n = c - '0'; n > 0 && r < count; --n) {
                record_of(vehicle, anim_kind::wheel, r++)->Group = pending;
            }
        }
        if (r >= count) {
            break;
        }
    }
}

// A method outside 1 to 4 gives a null updater; bind_numbered still stores the part, its index and
// its distance.
TAnim::updater door_updater(int method)
{
    switch (method) {
    case 1: return &TDynamicObject::UpdateDoorSlide;
    case 2: return &TDynamicObject::UpdateDoorRotate;
    case 3: return &TDynamicObject::UpdateDoorFold;
    case 4: return &TDynamicObject::UpdateDoorPlug;
    default: return nullptr;
    }
}

TAnim::updater step_updater(int method)
{
    switch (method) {
    case 1: return &TDynamicObject::UpdateStepSlide;
    case 2: return &TDynamicObject::UpdateStepRotate;
    default: return nullptr;
    }
}

// Binds prefix1 to prefixN for doors and steps. Index is kept one-based here, unlike the mirrors
// and pantographs, which store zero-based values. The reach argument must already be squared.
void bind_numbered(reader &input, std::string const &prefix, int kind, TAnim::updater updater, float reach)
{
    auto &vehicle = input.vehicle;
    for (int n = 1; n <= count_of(vehicle, kind); ++n) {
        auto &record = *record_of(vehicle, kind, n - 1);
        record.Submodel = bind_part(vehicle, prefix + std::to_string(n));
        if (record.Submodel != nullptr) {
            record.Updater = updater;
            record.Index = n;
            record.LodDistanceSquared = reach;
        }
    }
}

void bind_mirrors(reader &input, std::string const &prefix)
{
    auto &vehicle = input.vehicle;
    for (int i = 0; i < count_of(vehicle, anim_kind::mirror); ++i) {
        auto &record = *record_of(vehicle, anim_kind::mirror, i);
        record.Submodel = bind_part(vehicle, prefix + std::to_string(i + 1));
        if (record.Submodel != nullptr) {
            record.Updater = &TDynamicObject::UpdateMirror;
            auto const centre = record.Submodel->GeometryCentre(std::numeric_limits<float>::max());
            // The side of the vehicle's origin on which the part lies picks the index range. A
            // centre at z of exactly 0 falls in the rear range.
            record.Index = centre.z > 0.f ? i : i + rear_mirror_index;
            // The square of 150.
            record.LodDistanceSquared = 22500.f;
        }
    }
}

// Derives pivot, arm lengths and rest angles from the chain lower arm, upper arm, head, each the
// first child of the one before. A chain that ends early keeps the defaults for whatever was not
// reached.
void read_geometry(TDynamicObject const &vehicle, TSubModel const &lower, TAnimPantograph &pantograph)
{
    glm::mat4 accumulated;
    lower.AccumulatedMatrix(accumulated);
    pantograph.Location[2] = accumulated[3].x;
    pantograph.Location[1] = accumulated[3].y;
    auto const *upper = lower.child;
    if (upper == nullptr) {
        return;
    }
    auto t = local_translation(*upper);
    // Starts as minus the lower arm's horizontal run; the upper arm's run is added once the head
    // is known. An elbow at y -0.6, z 0.8 and a head at y 1.1 give -0.6 + 1.1 = 0.5, with a lower
    // arm of length 1.
    pantograph.HorizontalOffset = -std::abs(t.y);
    pantograph.LowerArmLength = std::hypot(t.y, t.z);
    // Absolute values make the angle independent of the direction in which the arm points, so it
    // lies between 0 and a quarter turn.
    pantograph.RestAngle = pantograph.LowerArmAngle = std::atan2(std::abs(t.z), std::abs(t.y));
    auto const *head = upper->child;
    if (head == nullptr) {
        return;
    }
    t = local_translation(*head);
    pantograph.HorizontalOffset += std::abs(t.y);
    pantograph.UpperArmLength = std::hypot(t.y, t.z);
    pantograph.UpperArmAngleRest = pantograph.UpperArmAngle = std::atan2(std::abs(t.z), std::abs(t.y));
    glm::mat4 head_matrix;
    head->AccumulatedMatrix(head_matrix);
    float const determinant = upper_left_determinant(head_matrix);
    // Heights measured on a scaled head would not be trusted as metres, so a volume scale off by
    // 0.001 or more is reported. A scale of 1.1 on each axis gives a determinant of 1.331, shown
    // as about 133.1%.
    if (std::abs(determinant - 1.f) >= 0.001f) {
        // Zero is the mark for read_pantograph_factors to take the base height and the
        // longitudinal position from the file instead.
        pantograph.BaseHeight = 0.0;
        char percent[64];
        std::snprintf(percent, sizeof percent, "%f", static_cast<double>(determinant) * 100.0);
        report_error("Bad model: " + vehicle.ModelFileName + ", scale of " + head->name + " is " + percent + "%",
                     log_types::model);
        return;
    }
    // The distance from the head's own origin up to its highest point, both in accumulated axes.
    pantograph.BaseHeight = head->HighestPoint(head_matrix) - head_matrix[3].y;
    pantograph.Location[0] = head_matrix[3].z;
}

// The second lower arm's pivot: its local matrix, lifted by 0.054, under its ancestors', all in
// the file's axes, so a model the cache already prepared for another vehicle gives the same pivot.
void read_second_pivot(TSubModel const &arm, TAnimPantograph &pantograph)
{
    glm::mat4 product = arm.FileAxesMatrix();
    // The lift comes before the ancestors' matrices, so it is turned and scaled along with the
    // arm.
    product[3].y += 0.054f;
    for (auto const *node = arm.parent; node != nullptr; node = node->parent) {
        product = node->FileAxesMatrix() * product;
    }
    pantograph.Location[2] = product[3].x;
    pantograph.Location[1] = product[3].y;
}

// Binds one part of every pantograph and stores it under slot, where 0 and 1 are the two lower
// arms and 4 is the part that starts the motion. Nothing happens until "animations:" has created
// pantograph records.
void bind_pantograph_part(reader &input, std::string const &prefix, int slot)
{
    auto &vehicle = input.vehicle;
    if (vehicle.PantographAnimations == nullptr) {
        return;
    }
    for (int k = 0; k < count_of(vehicle, anim_kind::pantograph); ++k) {
        auto &record = vehicle.PantographAnimations[k];
        auto &pantograph = *record.Pantograph;
        auto const name = prefix + std::to_string(k + 1);
        auto *part = bind_part(vehicle, name);
        record.Slots[slot] = part;
        if (part == nullptr) {
            report_error("Bad model: " + input.path + " - missed submodel " + name, log_types::model);
            // Without the first lower arm no geometry can be read, so the zero base height hands
            // the job to "pantfactors:".
            if (slot == 0) {
                pantograph.BaseHeight = 0.0;
            }
            continue;
        }
        if (slot == 0) {
            // The second lower arm serves only as a fallback for the pivot, when slot 0 has left
            // its height at 0. The prefix of slot 0 therefore has to come first in the file.
            read_geometry(vehicle, *part, pantograph);
        } else if (slot == 1 && pantograph.Location[1] == 0.0) {
            read_second_pivot(*part, pantograph);
        } else if (slot == 4) {
            record.Updater = &TDynamicObject::UpdatePantograph;
            record.LodDistanceSquared = 90000.f;
            record.Index = k;
        }
    }
}

// Completes the pantographs: it fills in what the model did not supply and computes the rest
// height. It belongs after the part prefixes, since it works on the lengths and angles read there.
void read_pantograph_factors(reader &input)
{
    auto &vehicle = input.vehicle;
    double f[4];
    // All four values are read before any early return, so that the stream stays aligned when the
    // vehicle has no pantographs.
    for (auto &value : f) {
        value = input.real();
    }
    // A third value above 0.5 is replaced by the fourth, so both parities then share one base
    // height.
    if (f[2] > 0.5) {
        f[2] = f[3];
    }
    // The first position is meant to be the positive one: -4 and 4 become 4 and -4.
    if (f[0] < 0.0 && f[1] > 0.0) {
        f[0] = -f[0];
        f[1] = -f[1];
    }
    if (vehicle.PantographAnimations == nullptr) {
        return;
    }
    auto const &physics = *vehicle.Physics;
    for (int k = 0; k < count_of(vehicle, anim_kind::pantograph); ++k) {
        auto &pantograph = *vehicle.PantographAnimations[k].Pantograph;
        pantograph.LowerArmAngle = pantograph.RestAngle;
        pantograph.UpperArmAngle = pantograph.UpperArmAngleRest;
        // Even records use the first and third values, odd ones the second and fourth.
        bool const even = k % 2 == 0;
        if (pantograph.BaseHeight == 0.0) {
            pantograph.Location[0] = even ? f[0] : f[1];
            pantograph.BaseHeight = even ? f[2] : f[3];
        }
        // The vertical rise of both arms at rest plus the head. The default geometry gives about
        // 0.073 + 0.061 + 0.07 = 0.204.
        double const h = std::sin(pantograph.UpperArmAngleRest) * pantograph.UpperArmLength +
                         std::sin(pantograph.RestAngle) * pantograph.LowerArmLength + pantograph.BaseHeight;
        pantograph.Height = h;
        if (pantograph.Location[1] == 0.0) {
            pantograph.Location[1] = physics.H - pantograph.BaseHeight - h;
        }
        pantograph.HeightRest = h;
        pantograph.HeadHalfWidth = 0.5 * physics.EnginePowerSource.CollectorParameters.CSW;
        // Makes one sound pair per pantograph. The pantograph sound keys only fill pairs that
        // exist, so this has to run before them.
        vehicle.PantographSounds.emplace_back();
    }
}

// The kinds a keyframe input may name; built once, on first use.
std::unordered_map<std::string, int> const &input_kinds()
{
    static std::unordered_map<std::string, int> const kinds{{"wheel", 0}, {"door", 1},     {"buffer", 3},
                                                            {"pant", 5},  {"doorstep", 7}, {"mirror", 8},
                                                            {"cutoff", 9}};
    return kinds;
}

int input_kind(std::string const &name)
{
    auto const found = input_kinds().find(name);
    // An unknown name throws, which ends the whole keyframe block unless a caller catches it.
    if (found == input_kinds().end()) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return found->second;
}

// Takes the name by value because the separators are rewritten in place. An empty name, or one
// that leaves the data tree, gives null.
std::shared_ptr<TAnim2> open_keyframe_file(std::string name)
{
    replace_backslashes(name);
    if (name.empty() || checked_content_path(name).empty()) {
        return {};
    }
    return TAnim2::OpenFile(name);
}

// Reads the sub-model, the animation file, the input count and then the inputs. The entry is built
// locally and added last, so a throw part way leaves the vehicle's list unchanged.
void read_keyframe_entry(reader &input)
{
    auto &vehicle = input.vehicle;
    TKeyframeAnimation entry;
    entry.Submodel = vehicle.GetSubmodel(vehicle.Model, input.kept_token());
    if (entry.Submodel == nullptr) {
        throw std::runtime_error("Invalid submodel binding");
    }
    entry.Animation = open_keyframe_file(input.token());
    if (entry.Animation == nullptr) {
        throw std::runtime_error("Animation file not found");
    }
    entry.InputCount = token_to_int(input.token());
    // Tested before the loop below uses the count to index the input arrays.
    if (entry.InputCount != 1 && entry.InputCount != 2) {
        throw std::runtime_error("Invalid input count");
    }
    // Each input is a triple in fixed order: kind name, index, scale.
    for (int i = 0; i < entry.InputCount; ++i) {
        entry.InputKinds[static_cast<std::size_t>(i)] = input_kind(input.token());
        entry.InputIndices[static_cast<std::size_t>(i)] = token_to_int(input.token());
        entry.InputScales[static_cast<std::size_t>(i)] = static_cast<float>(input.real());
    }
    // Flagged only once everything has been read, so a refused entry does not mark its part as
    // animated.
    entry.Submodel->flags |= submodel_flags::animated;
    vehicle.KeyframeAnimations.push_back(std::move(entry));
}

} // namespace

// Dispatches one key and then replaces it with leftover. That is empty unless a count list ended
// on a key, which the caller must then handle as the next one. An unknown key returns false and
// stays unchanged.
bool read_animation_key(reader &input, std::string &key)
{
    auto &vehicle = input.vehicle;
    std::string leftover;
    if (key == "animations:") {
        // Counts are taken once only. Records, slots and the pantograph list are linked by raw
        // pointers, which a second sizing would leave dangling.
        if (vehicle.Animations.empty()) {
            read_animation_counts(input, leftover);
        }
    } else if (key == "animwheelprefix:") {
        bind_wheels(input, input.kept_token());
    } else if (key == "animdoorprefix:") {
        auto const prefix = input.kept_token();
        // 90000 is the square of 300; the steps below use 150 squared.
        bind_numbered(input, prefix, anim_kind::door, door_updater(vehicle.Physics->DoorOpenMethod), 90000.f);
    } else if (key == "animstepprefix:") {
        auto const prefix = input.kept_token();
        bind_numbered(input, prefix, anim_kind::step, step_updater(vehicle.Physics->PlatformOpenMethod), 22500.f);
    } else if (key == "animmirrorprefix:") {
        bind_mirrors(input, input.kept_token());
    } else if (key == "animpantrd1prefix:") {
        // Pantograph prefixes are read lower-cased, while the wheel, door, step and mirror
        // prefixes keep their case.
        bind_pantograph_part(input, input.token(), 0);
    } else if (key == "animpantrd2prefix:") {
        bind_pantograph_part(input, input.token(), 1);
    } else if (key == "animpantrg1prefix:") {
        bind_pantograph_part(input, input.token(), 2);
    } else if (key == "animpantrg2prefix:") {
        bind_pantograph_part(input, input.token(), 3);
    } else if (key == "animpantslprefix:") {
        bind_pantograph_part(input, input.token(), 4);
    } else if (key == "pantfactors:") {
        read_pantograph_factors(input);
    } else {
        return false;
    }
    key = leftover;
    return true;
}

void read_keyframe_animations(reader &input)
{
    // The end of the input closes the block just as "endanimations" does; any other word than
    // "node" throws.
    for (auto token = input.token(); token != "endanimations" && !token.empty(); token = input.token()) {
        if (token != "node") {
            throw std::runtime_error("Unexpected token");
        }
        read_keyframe_entry(input);
    }
}

// Tries each input of each entry once and removes the entries that throw, so that a bad index is
// reported here rather than met during the run.
void drop_refused_keyframe_entries(TDynamicObject &vehicle, std::string const &path)
{
    auto &entries = vehicle.KeyframeAnimations;
    for (auto entry = entries.begin(); entry != entries.end();) {
        try {
            for (int i = 0; i < entry->InputCount; ++i) {
                // The value is discarded; the call is made only to see whether it throws.
                vehicle.AnimationInput(entry->InputKinds[static_cast<std::size_t>(i)],
                                       entry->InputIndices[static_cast<std::size_t>(i)]);
            }
            ++entry;
        } catch (std::exception const &error) {
            report_error("Bad model: " + std::string(error.what()) + " in \"" + path + "\"", log_types::model);
            // erase returns the following entry, so the iterator advances by hand only in the
            // successful case.
            entry = entries.erase(entry);
        }
    }
}

} // namespace appearance
