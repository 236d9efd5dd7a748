// The map's click windows and hover text. Names and event labels are 8-bit data: shown converted,
// never as formats; only the fixed texts are translated.
#include "ui/map_windows.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "gfx/gfx_renderer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "scene/world_region.h"
#include "ui/map_markers.h"
#include "ui/map_panel.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace ui {

namespace {

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

// A press for the simulation; a zero location is the camera's.
void post(command_id command, std::string_view payload, double param1 = 0.0, double param2 = 0.0,
          glm::vec3 location = glm::vec3(0.f))
{
    global_command_bus().post(command, param1, param2, command_action::press, 0, location, payload);
}

bool text_button(std::string const &label) { return ImGui::Button(label.c_str()); }

void data_text(std::string const &text) { ImGui::TextUnformatted(win1250_to_utf8(text).c_str()); }

// The lamp states set by events become the levels the window shows.
void refresh_lights(TAnimModel &model)
{
    // The cast gives null both for no renderer and for one of another type; the lamps then keep
    // the levels they had.
    if (auto *renderer = dynamic_cast<opengl33_renderer *>(global_renderer().get()); renderer != nullptr) {
        renderer->Animate_Model(model);
    }
}

// One lamp as a button. The hover colour leaves the level out, so a dark lamp still shows its
// colour under the pointer.
struct light_button {
    ImVec4 colour;  // the lamp's colour at its level
    ImVec4 hovered; // the lamp's full colour
    // Never negative here; handed to the click callback, which works out the next state from it.
    float state;
};

// Nothing for a lamp the model does not have or one switched out of the cycle.
std::optional<light_button> light_button_of(TAnimModel const &model, unsigned index)
{
    // Lamps are numbered from 0, so with LightsInUse at 3 the index 3 already gives no button.
    if (static_cast<int>(index) >= model.LightsInUse) {
        return std::nullopt;
    }
    auto const info = model.LightInfo(index);
    if (info.state < 0.f) {
        return std::nullopt;
    }
    // An x of -1 marks a lamp without a colour of its own, drawn grey: at level 0.4 the button is
    // 0.2 in each channel and 0.5 when hovered.
    bool const coloured = info.colour.x != -1.f;
    glm::vec3 const colour = coloured ? info.colour : glm::vec3(0.5f);
    return light_button{ImVec4(colour.r * info.level, colour.g * info.level, colour.b * info.level, 1.f),
                        ImVec4(colour.r, colour.g, colour.b, 1.f), info.state};
}

// States cycle 0, 1, 2.
float next_light_state(float state) { return state + 1.f >= 3.f ? 0.f : state + 1.f; }

// Only the two spaces are shown. ImGui hides what follows "##" but counts it in the ID, which
// keeps the blank buttons of one model apart; the caller's PushID keeps the models apart.
std::string light_label(unsigned index) { return "  ##" + std::to_string(index); }

// The lamp buttons of one model; true for the clicked one's index.
template <typename on_click> void light_buttons(TAnimModel &model, bool refresh, bool interactive, on_click click)
{
    for (unsigned index = 0; index < TAnimModel::light_count; ++index) {
        if (refresh) {
            refresh_lights(model);
        }
        // Read after the refresh, so the button shows the level just worked out and not that of
        // the last frame.
        auto const button = light_button_of(model, index);
        if (!button) {
            // A skipped lamp leaves no gap in the row, but the index still counts it, so the
            // callback gets the model's own lamp number.
            continue;
        }
        ImGui::PushStyleColor(ImGuiCol_Button, button->colour);
        if (interactive) {
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, button->hovered);
        }
        // The button is drawn in either mode; in a tooltip its press is dropped.
        if (text_button(light_label(index)) && interactive) {
            click(index, button->state);
        }
        // The count must match the pushes above, or the colours leak into the widgets drawn next.
        ImGui::PopStyleColor(interactive ? 2 : 1);
    }
}

// The event's name after the signal's, with its second letter raised; empty when too short for a
// button of its own.
std::string semaphore_event_label(std::string const &event_name, std::string const &semaphore_name)
{
    // At least two characters must remain, since label[1] is read below. For the signal "Sem1" the
    // event "Sem1a" gives no label, while "Sem1_s1" gives "_S1".
    if (event_name.size() <= semaphore_name.size() + 1) {
        return {};
    }
    // The cut goes by the length of the signal's name alone; the two names are not compared.
    auto label = event_name.substr(semaphore_name.size());
    // Plain ASCII arithmetic, so the result does not depend on the locale and 8-bit letters stay
    // as they are.
    if (label[1] >= 'a' && label[1] <= 'z') {
        label[1] = static_cast<char>(label[1] - 'a' + 'A');
    }
    return label;
}

// "%f" of the C locale.
std::string six_decimals(double value)
{
    char text[64];
    // to_chars writes no terminating zero, so the string's end comes from written.ptr. The values
    // passed here stay within 100000 and need at most 13 characters of the 64.
    auto const written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, written.ptr);
}

// The new marker goes into the existing marker chunk; without one, the map builds the chunk afresh.
void add_marker(gfx::mesh_vertex const &vertex)
{
    auto *const renderer = global_renderer().get();
    auto *const region = simulation::region;
    // The tests run left to right, so a null renderer or region is never used; a refusal by
    // Extend_Geometry takes the same way out.
    if (renderer == nullptr || region == nullptr || !renderer->Extend_Geometry({vertex}, region->map_markers, 0)) {
        map::markers_dirty = true;
    }
}

// These are the command words themselves, copied into the input field and sent as they stand, so
// they are shown untranslated.
constexpr std::array<char const *, 20> driver_commands{
    "CabSignal",     "Overhead",         "Emergency_brake", "Timetable:",    "SetVelocity",
    "SetProximityVelocity", "ShuntVelocity", "Wait_for_orders", "Prepare_engine", "Change_direction",
    "Obey_train",    "Bank",             "Shunt",           "Loose_shunt",   "Jump_to_first_order",
    "Jump_to_order", "Warning_signal",   "Radio_channel",   "SetLights",     "SetSignal"};

} // namespace

// The panel is kept by reference as well as given to the base, so that the windows reach its
// highlights and open_object_window; it must outlive them.
map_popup::map_popup(map_panel &parent) : popup(parent), map_(parent) {}

// ---------------------------------------------------------------------------------------------

disambiguation_popup::disambiguation_popup(map_panel &parent, map::hit_set hits)
    : map_popup(parent), hits_(std::move(hits))
{
}

void disambiguation_popup::draw_content()
{
    int index = 0;
    for (auto const &[distance, object] : hits_) {
        // Several hits may bear the same name, and equal labels would share one ImGui ID, so the
        // position in the set tells them apart.
        ImGui::PushID(index++);
        bool const clicked = text_button(win1250_to_utf8(object->name));
        // Popped before the click is handled, so that the early return leaves the ID stack
        // balanced.
        ImGui::PopID();
        if (clicked) {
            // This frame still ends normally; the next draw finds the popup closed and returns
            // true.
            ImGui::CloseCurrentPopup();
            map_.open_object_window(object);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------

semaphore_window::semaphore_window(map_panel &parent, std::shared_ptr<map::semaphore> semaphore)
    : map_popup(parent), semaphore_(std::move(semaphore))
{
}

void semaphore_window::draw_content()
{
    for (auto *model : semaphore_->models) {
        // The lamp labels start again from 0 for each model, so the model's address separates
        // them.
        ImGui::PushID(model);
        data_text(model->name);
        // Nothing is changed here, only posted: a click on a lamp in state 2 asks for state 0. The
        // lamp's new colour shows once the model itself has changed.
        light_buttons(*model, true, true, [model](unsigned index, float state) {
            post(commands::setlight, model->name, index, next_light_state(state));
        });
        ImGui::PopID();
    }
    ImGui::Separator();
    int index = 0;
    for (auto const *event : semaphore_->events) {
        // The index advances for events without a button too, so an ID depends only on the event's
        // place in the list.
        ImGui::PushID(index++);
        auto const label = semaphore_event_label(event->name, semaphore_->name);
        if (!label.empty() && text_button(win1250_to_utf8(label))) {
            // The full event name is sent; the shortened label is for display only.
            post(commands::queueevent, event->name);
        }
        ImGui::PopID();
    }
}

// ---------------------------------------------------------------------------------------------

launcher_window::launcher_window(map_panel &parent, std::shared_ptr<map::launcher> launcher)
    : map_popup(parent), launcher_(std::move(launcher))
{
}

void launcher_window::draw_content()
{
    data_text(launcher_->name);
    // Changes the wording alone: the first button queues first_event and the second one
    // second_event in both cases.
    bool const simple = launcher_->simple == 1;
    auto const launch = [this](char const *label, basic_event const *event) {
        if (ImGui::Button(translated(label))) {
            // A launcher may lack either event; its button is still shown and then just closes the
            // window.
            if (event != nullptr) {
                post(commands::queueevent, event->name);
            }
            ImGui::CloseCurrentPopup();
        }
    };
    launch(simple ? "Open |" : "Straight |", launcher_->first_event);
    launch(simple ? "Close -" : "Divert /", launcher_->second_event);
}

// ---------------------------------------------------------------------------------------------

track_switch_window::track_switch_window(map_panel &parent, std::shared_ptr<map::track_switch> track_switch)
    : map_popup(parent), switch_(std::move(track_switch))
{
}

// The highlights belong to the panel and would stay on the map after the window is gone, as only
// this window's drawing clears them.
track_switch_window::~track_switch_window() { map_.highlights.clear(); }

bool track_switch_window::draw()
{
    // Pushed around the whole draw, since the popup's background is drawn in there and not in
    // draw_content. The result is held until the pop, so the style stack is balanced when the
    // popup has closed too.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.5f);
    bool const closed = map_popup::draw();
    ImGui::PopStyleVar();
    return closed;
}

void track_switch_window::draw_content()
{
    static constexpr std::array<char const *, 4> routes{"ac", "ad", "bc", "bd"};
    data_text(switch_->name);
    // Rebuilt on each draw, so a highlight lasts only while its button is hovered.
    map_.highlights.clear();
    for (int route = 0; route < 4; ++route) {
        auto const *event = switch_->route_events[static_cast<std::size_t>(route)];
        // A route without an event gets no button, and the others keep their index into routes,
        // route_events and route_states.
        if (event == nullptr) {
            continue;
        }
        if (ImGui::Button(translated(routes[static_cast<std::size_t>(route)]))) {
            post(commands::queueevent, event->name);
        }
        // Refers to the item drawn last, so it must follow the button directly, before any other
        // widget.
        if (ImGui::IsItemHovered()) {
            // The letters name the tracks: route 3 is "bd", which gives tracks 1 and 3.
            for (char const letter : std::string_view(routes[static_cast<std::size_t>(route)])) {
                auto const track = static_cast<std::size_t>(letter - 'a');
                if (switch_->tracks[track] != nullptr) {
                    // The state text is indexed by the track and not by the letter's place in the
                    // pair: for "bd" the characters 1 and 3 of route_states[3] are read.
                    map_.highlights.emplace_back(switch_->tracks[track],
                                                 switch_->route_states[static_cast<std::size_t>(route)][track] == '1');
                }
            }
        }
        ImGui::SameLine();
    }
    // Ends the row that the last SameLine left open.
    ImGui::NewLine();
}

// ---------------------------------------------------------------------------------------------

obstacle_remove_window::obstacle_remove_window(map_panel &parent, std::shared_ptr<map::obstacle> obstacle)
    : map_popup(parent), obstacle_(std::move(obstacle))
{
}

void obstacle_remove_window::draw_content()
{
    if (!ImGui::Button(translated("Delete obstacle"))) {
        return;
    }
    // The command deals with the scenery node; the map's own object is taken out of object_list
    // here.
    post(commands::deletemodel, obstacle_->node_name);
    auto &objects = map::object_list;
    // Compared by pointer, so another obstacle with the same label is not hit. The search runs
    // from the back, where newly inserted obstacles are added.
    auto const found = std::find(objects.rbegin(), objects.rend(), obstacle_);
    if (found != objects.rend()) {
        // The base of a reverse iterator lies one element further on, so it is stepped once first:
        // for the last of 5 objects, found.base() is the end and next(found).base() is index 4.
        objects.erase(std::next(found).base());
        // The marker chunk still holds the vertex of the removed object, so it has to be built
        // again.
        map::markers_dirty = true;
    }
    ImGui::CloseCurrentPopup();
}

// ---------------------------------------------------------------------------------------------

obstacle_insert_window::obstacle_insert_window(map_panel &parent, glm::dvec3 point)
    : map_popup(parent), point_(point), entries_(map::read_obstacle_bank())
{
}

void obstacle_insert_window::draw_content()
{
    // With no bank file or an empty one there is nothing to offer, and the window closes on its
    // first draw.
    if (entries_.empty()) {
        ImGui::CloseCurrentPopup();
        return;
    }
    ImGui::TextUnformatted(translated("Insert obstacle:"));
    int index = 0;
    for (auto const &entry : entries_) {
        ImGui::PushID(index++);
        bool const clicked = text_button(win1250_to_utf8(entry.label));
        ImGui::PopID();
        if (!clicked) {
            continue;
        }
        // The same name goes into the command and into the map object, for the remove window can
        // delete the node only by that name.
        auto const node_name = "obstacle_" + six_decimals(random_uniform(0.0, 100000.0));
        // The payload is the node name, a colon and the model text, as in "obstacle_123.456000:"
        // followed by the entry's definition.
        post(commands::insertmodel, node_name + ":" + entry.model_text, 0.0, 0.0, glm::vec3(point_));
        auto obstacle = std::make_shared<map::obstacle>();
        obstacle->name = entry.label;
        obstacle->location = glm::vec3(point_);
        obstacle->node_name = node_name;
        // Must come before the push_back, which moves the pointer away.
        add_marker(obstacle->marker_vertex());
        map::object_list.push_back(std::move(obstacle));
        ImGui::CloseCurrentPopup();
        // One insertion per window: the remaining entries are not drawn in this frame.
        return;
    }
}

// ---------------------------------------------------------------------------------------------

vehicle_click_window::vehicle_click_window(map_panel &parent, std::shared_ptr<map::vehicle> vehicle)
    : map_popup(parent), vehicle_(std::move(vehicle))
{
}

// To the vehicle that carries the consist's driver: the only one whose driver takes the order.
void vehicle_click_window::send(char const *command, double param1, double param2) const
{
    auto const *carrier = vehicle_->dynamic;
    if (carrier != nullptr) {
        // The driver may sit in another vehicle than the one the query found, which is the last of
        // the consist. Without a driver, or without its vehicle, the order goes to the found
        // vehicle.
        if (auto const *driver = map::consist_driver(*carrier); driver != nullptr && driver->Vehicle != nullptr) {
            carrier = driver->Vehicle;
        }
    }
    // With no vehicle at hand the name stored by the query is used.
    auto const &name = carrier != nullptr ? carrier->Name : vehicle_->name;
    // The receiver and the order share one payload, split by a percent sign: "loco1%SetSignal"
    // with 30 and 1 as parameters.
    post(commands::sendaicommand, name + "%" + command, param1, param2);
}

void vehicle_click_window::draw_content()
{
    ImGui::TextUnformatted(translated("Light signal:"));
    struct signal_order {
        char const *label;
        double param1;
        double param2;
    };
    // Each order carries both SetSignal parameters; "none" sends zeros rather than nothing.
    for (auto const &order : {signal_order{"none", 0.0, 0.0}, signal_order{"Pc6", 30.0, 1.0},
                              signal_order{"A1", 31.0, 1.0}}) {
        if (ImGui::Button(translated(order.label))) {
            send("SetSignal", order.param1, order.param2);
            ImGui::CloseCurrentPopup();
        }
    }
    // All that follows is for debug mode; otherwise the window ends with the signal buttons.
    if (!debug_mode) {
        return;
    }
    ImGui::NewLine();
    ImGui::TextUnformatted(translated("Send command:"));
    ImGui::InputText(translated("Command"), command_.data(), command_.size());
    ImGui::SameLine();
    // Without a preview the combo is just an arrow beside the field. A choice fills the field and
    // sends nothing, so the text can still be edited.
    if (ImGui::BeginCombo("##cmd_select", "", ImGuiComboFlags_NoPreview | ImGuiComboFlags_HeightLarge)) {
        for (auto const *entry : driver_commands) {
            if (ImGui::Selectable(entry)) {
                // One byte is kept for the terminating zero: of the 128 at most 127 are text.
                auto const length = std::min(std::char_traits<char>::length(entry), command_.size() - 1);
                std::copy_n(entry, length, command_.begin());
                command_[length] = '\0';
            }
        }
        ImGui::EndCombo();
    }
    ImGui::InputInt(translated("Param 1"), &param1_, 1, 100);
    ImGui::InputInt(translated("Param 2"), &param2_, 1, 100);
    if (ImGui::Button(translated("Send"))) {
        send(command_.data(), param1_, param2_);
        ImGui::CloseCurrentPopup();
    }
}

// ---------------------------------------------------------------------------------------------

void show_hover_text(map::map_object const &object)
{
    // Only a signal shows more than its name: each of its models with the lamps.
    auto const *semaphore = dynamic_cast<map::semaphore const *>(&object);
    if (semaphore == nullptr) {
        data_text(object.name);
        return;
    }
    for (auto *model : semaphore->models) {
        ImGui::PushID(model);
        data_text(model->name);
        // The lamps are shown at the levels they already have, with no refresh, and the callback
        // is empty because presses are dropped in this mode.
        light_buttons(*model, false, false, [](unsigned, float) {});
        ImGui::PopID();
    }
}

// Picks the window by the object's dynamic type; an object of another type opens nothing. The
// window appears when it is first drawn, as popup::draw opens it then.
void map_panel::open_object_window(std::shared_ptr<map::map_object> const &object)
{
    using std::dynamic_pointer_cast;
    // The cast shares ownership, so the object stays alive while its window is open, even after it
    // has left object_list.
    if (auto semaphore = dynamic_pointer_cast<map::semaphore>(object)) {
        popups.push_back(std::make_unique<semaphore_window>(*this, std::move(semaphore)));
    } else if (auto launcher = dynamic_pointer_cast<map::launcher>(object)) {
        popups.push_back(std::make_unique<launcher_window>(*this, std::move(launcher)));
    } else if (auto track_switch = dynamic_pointer_cast<map::track_switch>(object)) {
        popups.push_back(std::make_unique<track_switch_window>(*this, std::move(track_switch)));
    } else if (auto obstacle = dynamic_pointer_cast<map::obstacle>(object)) {
        popups.push_back(std::make_unique<obstacle_remove_window>(*this, std::move(obstacle)));
    } else if (auto vehicle = dynamic_pointer_cast<map::vehicle>(object)) {
        popups.push_back(std::make_unique<vehicle_click_window>(*this, std::move(vehicle)));
    }
}

} // namespace ui
