// The scenario list panel's columns, trainset rows, drops, tooltip and Launch.
#include "launcher/scenerylist_panel.h"

#include <algorithm>

#include <imgui.h>

#include "core/translation.h"
#include "launcher/dynamic_edit_popup.h"
#include "launcher/launcher_widgets.h"
#include "launcher/scenario_launch.h"
#include "launcher/scenario_links.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "resources/texture.h"

namespace ui {

namespace {

// Draws the scenario list and turns clicks and drops into changes. A frame runs from the scenario
// names through text and picture to the trainset rows, so a scenario chosen in the first column is
// already used by the others in the same frame. Two actions are put off: a drop waits in drop_
// until its row is drawn, and Launch sets a flag that update() acts on. The selection consists of
// raw pointers into the scenario list's vectors, so neither scenarios nor trainsets may move in
// memory while something is selected.
constexpr float row_height = 30.f;
constexpr float slot_width = 15.f;
constexpr float lower_part = 200.f; // below the three upper columns
constexpr float indent = 10.f;
constexpr glm::vec2 first_size{760.f, 520.f};

char const *translated(char const *text) {
    return global_translation_table().lookup_cstr(text);
}
// The result is used as a printf format by ImGui::Text, so a translation has to keep the
// conversions of its key in the same order, such as %s before %d for the load.
char const *format(char const *text) {
    return global_translation_table().lookup_format(text);
}

// The payload of a dragged trainset vehicle.
struct vehicle_payload {
    // ImGui copies the payload byte by byte, so it holds plain addresses and an index, which are
    // good only while the vectors they refer to stay unchanged.
    trainset_desc *trainset;
    dynamic_desc *vehicle;
    std::int32_t index;
};
// Two 8-byte pointers, a 4-byte index and 4 bytes of padding make 24; a build with another pointer
// size stops here.
static_assert(sizeof(vehicle_payload) == 24);

void vehicle_tooltip(dynamic_desc const &vehicle) {
    ImGui::BeginTooltip();
    ImGui::Text(format("ID: %s"), vehicle.name.c_str());
    ImGui::NewLine();
    // vehicle and skin are null when the scan could not resolve them; the type and skin lines then
    // end after their labels.
    auto const type = vehicle_type_text(vehicle.vehicle.get());
    std::string const skin = vehicle.skin ? vehicle.skin->skin : std::string{};
    ImGui::Text(format("Type: %s"), type.c_str());
    ImGui::Text(format("Skin: %s"), skin.c_str());
    ImGui::NewLine();
    if (vehicle.occupancy != "nobody") {
        ImGui::Text(format("Occupied: %s"), vehicle.occupancy.c_str());
    }
    if (vehicle.load_count > 0) {
        ImGui::Text(format("Load: %s: %d"), vehicle.load_type.c_str(), vehicle.load_count);
    }
    if (!vehicle.parameters.empty()) {
        ImGui::Text(format("Parameters: %s"), vehicle.parameters.c_str());
    }
    ImGui::NewLine();
    ImGui::TextUnformatted(translated("Coupling:"));
    auto &translations = global_translation_table();
    // Goes through the nine bits from 1 to 256 and prints a line for each one set: a coupling of
    // 131 is 128 + 2 + 1 and gives three.
    for (unsigned bit = 1; bit <= 256; bit <<= 1) {
        if ((vehicle.coupling & bit) != 0) {
            ImGui::Text(format("+ %s"), translations.coupling_name(static_cast<int>(bit)).c_str());
        }
    }
    ImGui::EndTooltip();
}

} // namespace

std::string scenario_group(std::string const &stem) {
    // Whichever separator comes first cuts: "abc-1_x" becomes "abc". In "_abc" it is at position
    // 0, where a cut would leave an empty group.
    auto const cut = stem.find_first_of("-_");
    return cut == 0 || cut == std::string::npos ? stem : stem.substr(0, cut);
}

scenerylist_panel::scenerylist_panel(scenery_list &scenarios)
    : launcher_panel("Scenario list", first_size), scenarios(&scenarios) {
    title = translated("Scenario list");
}

void scenerylist_panel::update() {
    if (launch_requested_) {
        // Cleared before launch() runs, so one press is handled once even if something reached
        // from there comes back to this method.
        launch_requested_ = false;
        missing_driver_ = !launch();
    }
}

void scenerylist_panel::draw_contents() {
    // A child height of 0 or less has a special meaning to ImGui (the space left, or that minus a
    // margin), hence the floor of 1. With 480 available the upper part gets 280; with 150 it gets
    // 1.
    float const upper = std::max(ImGui::GetContentRegionAvail().y - lower_part, 1.f);
    ImGui::Columns(3, nullptr, true);
    // EndChild has to follow whatever BeginChild returns, which is why the result is not tested.
    ImGui::BeginChild("child1", ImVec2(0.f, upper));
    draw_scenarios();
    ImGui::EndChild();
    ImGui::NextColumn();
    ImGui::BeginChild("child2", ImVec2(0.f, upper));
    draw_description();
    ImGui::EndChild();
    ImGui::NextColumn();
    if (selected_scenery != nullptr) {
        ImGui::BeginChild("child3", ImVec2(0.f, upper), false, ImGuiWindowFlags_NoScrollbar);
        draw_picture();
        ImGui::EndChild();
    }
    ImGui::Columns(1);
    ImGui::Separator();
    ImGui::BeginChild("child4");
    if (selected_scenery != nullptr) {
        draw_trainsets();
    }
    ImGui::EndChild();
}

void scenerylist_panel::select_scenery(scenery_desc *scenery) {
    selected_scenery = scenery;
    // A trainset belongs to one scenario; keeping the old pointer would let Launch combine it with
    // another scenario's file.
    selected_trainset = nullptr;
}

void scenerylist_panel::draw_scenarios() {
    std::string group;
    bool open = false;
    bool first = true;
    for (auto &scenery : scenarios->scenarios) {
        auto const stem = scenery.path.stem().string();
        auto const scenery_group = scenario_group(stem);
        // A new header starts when the group differs from that of the scenario before, so the
        // list's order by path decides which ones share a header. first forces the opening header
        // even if the group equals the initial empty string.
        if (first || scenery_group != group) {
            first = false;
            group = scenery_group;
            open = ImGui::CollapsingHeader(group.c_str());
            // True in the frame in which a click on the header ends with the group open: opening
            // selects the scenario at its head, closing leaves the selection alone.
            if (open && ImGui::IsItemDeactivated()) {
                select_scenery(&scenery);
            }
        }
        if (!open) {
            continue;
        }
        // A name without a separator equals its group name, so header and row would have the same
        // label and thus the same ImGui ID; the address keeps them apart.
        ImGui::PushID(&scenery);
        ImGui::Indent(indent);
        if (ImGui::Selectable(stem.c_str(), &scenery == selected_scenery)) {
            select_scenery(&scenery);
        }
        ImGui::Unindent(indent);
        ImGui::PopID();
    }
}

void scenerylist_panel::draw_description() {
    if (selected_scenery == nullptr) {
        return;
    }
    // The texts come from scenario files and may contain '%', so they are passed as arguments and
    // not as the format.
    ImGui::TextWrapped("%s", selected_scenery->name.c_str());
    ImGui::TextWrapped("%s", selected_scenery->description.c_str());
    ImGui::Separator();
    int index = 0;
    for (auto const &[target, label] : selected_scenery->links) {
        // Labels may repeat or be empty, so the position makes each button's ID distinct.
        ImGui::PushID(index++);
        if (ImGui::Button(label.c_str(), ImVec2(-1.f, 0.f))) {
            open_scenario_link(target);
        }
        ImGui::PopID();
    }
}

void scenerylist_panel::draw_picture() {
    // Called again in each frame; until a usable texture comes back nothing is drawn. The caller
    // has checked that a scenario is selected.
    auto *picture = usable_texture(request_texture(selected_scenery->image, selected_scenery->image_texture));
    if (picture == nullptr) {
        return;
    }
    float const width = ImGui::GetContentRegionAvail().x;
    // Fits the column's width and keeps the proportions: 400 by 300 in a column of 240 is drawn
    // 180 high.
    draw_flipped_image(*picture, width,
                       width * static_cast<float>(picture->height) / static_cast<float>(picture->width));
}

void scenerylist_panel::draw_trainsets() {
    if (selected_trainset != nullptr) {
        ImGui::Columns(2, nullptr, true);
    }
    ImGui::BeginChild("child5", ImVec2(0.f, 0.f), false, ImGuiWindowFlags_HorizontalScrollbar);
    auto &trainsets = selected_scenery->trainsets;
    ImGuiListClipper clipper;
    // The clipper draws the rows in view and reckons the others at one common height, so
    // draw_trainset_row has to take up the same height for every trainset.
    clipper.Begin(static_cast<int>(trainsets.size()));
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            ImGui::PushID(row);
            draw_trainset_row(trainsets[static_cast<std::size_t>(row)]);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    if (selected_trainset == nullptr) {
        return;
    }
    ImGui::NextColumn();
    ImGui::TextWrapped("%s", selected_trainset->description.c_str());
    if (ImGui::Button(translated("Launch"), ImVec2(-1.f, 0.f))) {
        launch_requested_ = true;
    }
    // Set by update() after a failed launch. The flag is dropped at once, as OpenPopup in later
    // frames would bring the popup back after OK. Both popup calls stay at this level because the
    // name is resolved against the current ID stack.
    if (missing_driver_) {
        missing_driver_ = false;
        ImGui::OpenPopup("missing_driver");
    }
    if (ImGui::BeginPopup("missing_driver")) {
        ImGui::TextUnformatted(translated("Trainset not occupied"));
        if (ImGui::Button(translated("OK"), ImVec2(-1.f, 0.f))) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::Columns(1);
}

void scenerylist_panel::draw_trainset_row(trainset_desc &trainset) {
    ImVec2 const start = ImGui::GetCursorScreenPos();
    // The selectable spans the whole row; the overlap flag lets the vehicles and drop slots placed
    // on top of it receive the mouse.
    if (ImGui::Selectable("##set", &trainset == selected_trainset, ImGuiSelectableFlags_AllowItemOverlap,
                          ImVec2(0.f, row_height))) {
        selected_trainset = &trainset;
    }
    // Slot 0 lies ahead of the first vehicle and draw_vehicle adds one after each, so three
    // vehicles have slots 0 to 3.
    drop_slot(trainset, 0, start.x, start.y);
    float x = start.x + slot_width;
    for (std::size_t index = 0; index < trainset.vehicles.size(); ++index) {
        ImGui::PushID(static_cast<int>(index));
        draw_vehicle(trainset, trainset.vehicles[index], static_cast<int>(index), x, start.y);
        ImGui::PopID();
    }
    // the row's extent, for the horizontal scroll bar; the cursor moves on as after the selectable
    ImGui::SetCursorScreenPos(start);
    // x is now the right edge of the last vehicle, and its slot reaches half a slot further. Two
    // vehicles of width 60 give 15 + 120 + 7.5 = 142.5.
    ImGui::Dummy(ImVec2(x - start.x + slot_width / 2.f, row_height));
    // Has to wait until the loop is over: a drop may change the vehicles vector whose elements the
    // loop refers to.
    apply_drop();
}

void scenerylist_panel::draw_vehicle(trainset_desc &trainset, dynamic_desc &vehicle, int index, float &x, float top) {
    opengl_texture const *picture = nullptr;
    if (vehicle.skin) {
        picture = usable_texture(request_texture(vehicle.skin->thumbnail, vehicle.skin->thumbnail_texture));
    }
    if (picture == nullptr) {
        picture = usable_texture(request_texture(default_thumbnail, default_thumbnail_texture));
    }
    // Scales the thumbnail to the row height, so 120 by 40 becomes 90 by 30. Without a picture the
    // vehicle is a square that can still be clicked and dragged.
    float const width = picture != nullptr
                            ? row_height * static_cast<float>(picture->width) / static_cast<float>(picture->height)
                            : row_height;
    ImGui::SetCursorScreenPos(ImVec2(x, top));
    if (picture != nullptr) {
        draw_flipped_image(*picture, width, row_height);
        // Drawing moved the cursor on; it goes back so that the button covers the picture.
        ImGui::SetCursorScreenPos(ImVec2(x, top));
    }
    if (ImGui::InvisibleButton(vehicle.name.c_str(), ImVec2(width, row_height))) {
        selected_trainset = &trainset;
    }
    // The payload holds addresses inside this row; with this flag ImGui discards it once the item
    // is no longer submitted, for instance when the row scrolls out of view.
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAutoExpirePayload)) {
        vehicle_payload const payload{&trainset, &vehicle, index};
        ImGui::SetDragDropPayload("vehicle_set", &payload, sizeof payload);
        if (picture != nullptr) {
            draw_flipped_image(*picture, width, row_height);
        } else {
            ImGui::TextUnformatted(vehicle.name.c_str());
        }
        ImGui::EndDragDropSource();
    } else if (ImGui::IsItemHovered()) {
        vehicle_tooltip(vehicle);
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        popups.push_back(std::make_unique<dynamic_edit_popup>(*this, vehicle));
    }
    // Comes after the item queries above, as the slot's own Dummy becomes the last item. It is
    // centred on the joint: with x 15 and width 60 it covers 67.5 to 82.5 around 75.
    drop_slot(trainset, index + 1, x + width - slot_width / 2.f, top);
    x += width;
}

void scenerylist_panel::drop_slot(trainset_desc &trainset, int index, float x, float y) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    ImGui::Dummy(ImVec2(slot_width, row_height));
    if (!ImGui::BeginDragDropTarget()) {
        return;
    }
    if (auto const *payload = ImGui::AcceptDragDropPayload("vehicle_pure")) {
        // The payload is the address of a skin_set, so Data points to a pointer. The size is
        // compared before the bytes are read as one.
        if (payload->DataSize == sizeof(skin_set *)) {
            drop_ = pending_drop{&trainset, index, *static_cast<skin_set *const *>(payload->Data)};
        }
    }
    if (auto const *payload = ImGui::AcceptDragDropPayload("vehicle_set")) {
        if (payload->DataSize == sizeof(vehicle_payload)) {
            auto const &dragged = *static_cast<vehicle_payload const *>(payload->Data);
            // skin stays null here, which is how apply_drop tells a dragged trainset vehicle from
            // a skin.
            drop_ = pending_drop{&trainset, index, nullptr, dragged.trainset, dragged.vehicle, dragged.index};
        }
    }
    ImGui::EndDragDropTarget();
}

} // namespace ui

namespace ui {

void scenerylist_panel::apply_drop() {
    if (!drop_) {
        return;
    }
    // Copied and cleared before any vector changes, so a drop is carried out once.
    auto const drop = *drop_;
    drop_.reset();
    auto const index = static_cast<std::size_t>(drop.index);
    if (drop.skin != nullptr) {
        drop_skin(*drop.target, index, *drop.skin);
    } else if (drop.source != nullptr && drop.source_index >= 0) {
        drop_vehicle(*drop.target, index, *drop.source, drop.vehicle, static_cast<std::size_t>(drop.source_index));
    }
}

bool scenerylist_panel::launch() {
    if (selected_scenery == nullptr || selected_trainset == nullptr) {
        return false;
    }
    // Qualified, because the member launch() hides the free function of that name.
    return ui::launch(*selected_scenery, *selected_trainset);
}

} // namespace ui
