// Writing a track piece back as the body of a "track" node.
#include <ostream>
#include <string>

#include "core/number_text.h"
#include "events/basic_event.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "scene/isolated.h"
#include "scene/track.h"

namespace {

// Writes a track piece as node text: fixed fields first, then the paths, then the optional
// properties up to "endtrack". The fixed fields carry no keywords, so their order must match the
// order in which TTrack::Load takes them, and a change to one needs the same change to the other.
// Properties are keyed by word, and those still at their unset value are left out. The small
// helpers end each token with a space, which keeps neighbouring tokens apart.
char const *kind_word(TTrack const &piece)
{
    switch (piece.Kind) {
    case track_kind::normal:
        // Flag bits are masked off first; with them a generated rail piece would match no case and
        // come out as "none".
        switch (piece.Subtype & ~(track_subtype::generated | track_subtype::dead_end)) {
        case track_subtype::rail:
            return "normal";
        case track_subtype::road:
            return "road";
        case track_subtype::river:
            return "river";
        default:
            return "none";
        }
    case track_kind::switchtrack:
        return "switch";
    case track_kind::turntable:
        return "turn";
    case track_kind::cross:
        return "cross";
    case track_kind::tributary:
        return "tributary";
    default:
        return "none";
    }
}

char const *environment_word(int code)
{
    // Position equals code, as in the loader's table. Code 1 is written as "mountains" even if it
    // was read as "mountain", and -1 gives "none".
    static char const *const words[] = {"flat", "mountains", "canyon", "tunnel", "bridge", "bank"};
    return code >= 0 && code <= 5 ? words[code] : "none";
}

std::string material_name(material_ref material)
{
    auto &renderer = global_renderer();
    // Load turns "none" back into material 0.
    if (material == 0 || !renderer) {
        return "none";
    }
    std::string text = renderer->Material_Data(material).name;
    if (text.starts_with("textures/")) {
        // 9 is the length of "textures/", so "textures/rail/a" is written as "rail/a".
        text.erase(0, 9);
    }
    return text.empty() ? "none" : text;
}

template <typename Number>
void number(std::ostream &output, Number value)
{
    write_shortest(output, value);
    output << ' ';
}

// For an int argument overload resolution prefers this plain function to the template.
void number(std::ostream &output, int value) { output << value << ' '; }

void vector3(std::ostream &output, glm::dvec3 const &value)
{
    number(output, value.x);
    number(output, value.y);
    number(output, value.z);
}

void events(std::ostream &output, char const *keyword, event_list const &list)
{
    for (auto const &entry : list) {
        if (entry.name.empty()) {
            continue; // added at binding from the piece's own name; binding adds it again
        }
        // The bound event's name is preferred; the name as read serves while no event is bound.
        output << keyword << ' ' << (entry.event != nullptr ? entry.event->name : entry.name) << ' ';
    }
}

} // namespace

void TTrack::export_body(std::ostream &output) const
{
    output << "track " << kind_word(*this) << ' ';
    // Load takes this number and drops it, so it only has to be present.
    number(output, Segment ? Segment->Length : 0.0);
    number(output, Gauge);
    number(output, RailFriction);
    number(output, SoundDistance);
    number(output, Quality);
    number(output, DamageFlags);
    output << environment_word(Environment) << ' ';
    if (visible) {
        output << "vis " << material_name(PrimaryMaterial) << ' ';
        number(output, TextureLength);
        output << material_name(SecondaryMaterial) << ' ';
        // In double, so that the raise taken off gives back the height as read.
        auto height = static_cast<float>(static_cast<double>(BedHeight) - static_cast<double>(RollRaise));
        // Load negates a river's height, so the sign is turned back here.
        if (is_river()) {
            height = -height;
        }
        number(output, height);
        number(output, BedWidth);
        number(output, BedSlope);
    }
    else {
        output << "unvis ";
    }
    // Paths holds the records as read. The 0.18 raise for rails goes into the copies made by
    // working_path, so nothing has to be taken off here.
    for (auto const &path : Paths) {
        vector3(output, path.start_point);
        number(output, path.start_roll);
        vector3(output, path.start_control);
        vector3(output, path.end_control);
        vector3(output, path.end_point);
        number(output, path.end_roll);
        number(output, path.radius);
    }
    events(output, "event0", Event0);
    events(output, "eventall0", EventAll0);
    events(output, "event1", Event1);
    events(output, "eventall1", EventAll1);
    events(output, "event2", Event2);
    events(output, "eventall2", EventAll2);
    // The switch's own limit goes before the general one, and at most one velocity is written; -1
    // means unset in both.
    if (SwitchExtension && SwitchExtension->SwitchVelocity != -1.f) {
        output << "velocity ";
        number(output, SwitchExtension->SwitchVelocity);
    }
    else if (VelocityLimit != -1.0) {
        output << "velocity ";
        number(output, VelocityLimit);
    }
    for (auto const *circuit : Isolated) {
        output << "isolated " << circuit->name << ' ';
    }
    // Unset is -1, so an overhead of 0 is written too.
    if (Overhead != -1.f) {
        output << "overhead ";
        number(output, Overhead);
    }
    if (VRadius != 0.f) {
        output << "vradius ";
        number(output, VRadius);
    }
    if (Kind == track_kind::switchtrack && SwitchExtension && SwitchExtension->TrackbedMaterial != 0) {
        output << "trackbed " << material_name(SwitchExtension->TrackbedMaterial) << ' ';
    }
    if (!FrictionCellName.empty()) {
        output << "friction " << FrictionCellName << ' ';
    }
    if (!RailProfileName.empty()) {
        output << "railprofile " << RailProfileName << ' ';
    }
    output << "endtrack\n";
}
