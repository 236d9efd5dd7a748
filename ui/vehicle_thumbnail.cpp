// The thumbnail's labels: which state shows which label where, and their drawing over the picture.
#include "ui/vehicle_thumbnail.h"

#include "core/translation.h"
#include "physics/vehicle_physics.h"

namespace ui {

namespace {

// The frame the label places are given in.
constexpr float frame_width = 512.f;
// Places are divided by the frame's size and multiplied by the drawn size, so labels keep their
// spot on the picture at any panel width.
constexpr float frame_height = 118.f;
// Stands in for x in a label's place; y is then ignored. Real places have a non-negative x, so the
// two can't be confused.
constexpr float after_previous = -1.f;

constexpr glm::vec3 yellow{1.f, 1.f, 0.f};
constexpr glm::vec3 red{1.f, 0.f, 0.f};
constexpr glm::vec3 white{1.f, 1.f, 1.f};

// The light bits of one lamp: red "o" for the red bit, else white "O" for the white one.
void add_lamp(std::vector<thumbnail_label> &labels, int bits, int red_bit, int white_bit, glm::vec2 place) {
    // Red wins when both bits are set, so one lamp never gets two labels on the same spot.
    if ((bits & red_bit) != 0) {
        labels.push_back({"o", place, red});
    } else if ((bits & white_bit) != 0) {
        labels.push_back({"O", place, white});
    }
}

ImVec4 imgui_colour(glm::vec3 const &colour) { return ImVec4(colour.r, colour.g, colour.b, 1.f); }

} // namespace

// The order of the labels matters: one placed with after_previous is drawn beside the label added
// before it.
std::vector<thumbnail_label> thumbnail_labels(TVehiclePhysics const &physics) {
    auto &translations = global_translation_table();
    // the box-drawing glyph of a raised pantograph's head
    char const *const pantograph = "\xE2\x95\xA8\xE2\x95\xA8\xE2\x95\xA8";
    std::vector<thumbnail_label> labels;
    // The text is built by the caller even when the label is not shown; only the push depends on
    // the state.
    auto add = [&labels](bool shown, std::string text, glm::vec2 place, glm::vec3 colour) {
        if (shown) {
            labels.push_back({std::move(text), place, colour});
        }
    };
    add(physics.Pantographs[0].Raised, pantograph, {126.f, 10.f}, yellow);
    add(physics.Pantographs[1].Raised, pantograph, {290.f, 10.f}, yellow);
    add(physics.Battery, translations.lookup("bat."), {120.f, 55.f}, yellow);
    add(physics.LineBreakerClosed, translations.lookup("main."), {after_previous, 0.f}, yellow);
    add(physics.ConverterOn, translations.lookup("conv."), {after_previous, 0.f}, yellow);
    add(physics.CompressorRunning, translations.lookup("comp."), {after_previous, 0.f}, yellow);
    add(physics.HornBits != 0, translations.lookup("horn"), {361.f, 11.f}, yellow);
    // the lamps of the vehicle's front end
    int const lights = physics.EndLights[0];
    // Lights of 21 (16 + 4 + 1) give three white "O" labels; 34 (32 + 2) gives two red "o" labels
    // and no upper lamp.
    add_lamp(labels, lights, 2, 1, {490.f, 71.f});
    add_lamp(labels, lights, 32, 16, {443.f, 71.f});
    add((lights & 4) != 0, "O", {467.f, 18.f}, white);
    return labels;
}

glm::vec3 label_text_colour(glm::vec3 const &colour) {
    // The mean of the channels decides: yellow has 0.67 and gets black text, red has 0.33 and gets
    // white.
    return (colour.r + colour.g + colour.b) / 3.f < 0.5f ? white : glm::vec3(0.f);
}

void draw_vehicle_thumbnail(ImTextureID image, glm::ivec2 texture_size, std::vector<thumbnail_label> const &labels) {
    // Guards the division by the texture's width below and skips a picture without area.
    if (texture_size.x <= 0 || texture_size.y <= 0) {
        return;
    }
    float const width = ImGui::GetContentRegionAvail().x;
    // Keeps the picture's proportions: a 512 x 118 texture in a region 256 wide is drawn 59 high.
    float const height = width * static_cast<float>(texture_size.y) / static_cast<float>(texture_size.x);
    // Written as a negation so that NaN is refused too. ImGui would read a zero size for the child
    // as "use the remaining space".
    if (!(width > 0.f)) {
        return;
    }
    ImVec2 const size(width, height);
    if (ImGui::BeginChild("mini", size, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        // Taken before the image is drawn, as drawing it moves the cursor.
        ImVec2 const origin = ImGui::GetCursorPos();
        // texture rows run bottom-up
        ImGui::Image(image, size, ImVec2(0.f, 1.f), ImVec2(1.f, 0.f));
        ImVec2 const padding = ImGui::GetStyle().FramePadding;
        int index = 0;
        for (auto const &label : labels) {
            ImVec2 const text = ImGui::CalcTextSize(label.text.c_str());
            // The size ImGui gives a button with this text; half of it is subtracted below to
            // centre the label on its place. At a width of 256, an x of 120 puts the centre at 60.
            ImVec2 const button(text.x + 2.f * padding.x, text.y + 2.f * padding.y);
            if (label.place.x != after_previous) {
                ImGui::SetCursorPos(ImVec2(origin.x + width * label.place.x / frame_width - button.x / 2.f,
                                           origin.y + height * label.place.y / frame_height - button.y / 2.f));
            }
            ImVec4 const colour = imgui_colour(label.colour);
            // The same colour for all three button states keeps a label from reacting to the
            // mouse.
            ImGui::PushStyleColor(ImGuiCol_Button, colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour);
            ImGui::PushStyleColor(ImGuiCol_Text, imgui_colour(label_text_colour(label.colour)));
            // Labels can share a text, such as two raised pantographs, and would otherwise get the
            // same ImGui ID.
            ImGui::PushID(index++);
            ImGui::Button(label.text.c_str());
            ImGui::PopID();
            // Must match the four colours pushed above.
            ImGui::PopStyleColor(4);
            // Leaves the cursor right of this label, where an after_previous label is drawn; other
            // labels set their own position.
            ImGui::SameLine();
        }
    }
    // ImGui requires EndChild even when BeginChild returned false, so it stands outside the
    // condition.
    ImGui::EndChild();
}

} // namespace ui
