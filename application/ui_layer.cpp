// The GUI context's life cycle, input forwarding, and the drawing of the base layer.
#include "application/ui_layer.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl2.h"
#include "imgui_impl_opengl3.h"
#include "application/imgui_gles_backend.h"

#include "application/application.h"
#include "core/file_resolver.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "gl/buffer.h"
#include "resources/texture.h"

namespace {

// Runs the process's one ImGui context and draws a layer's windows into it. start_gui creates the
// context, fonts, colours and, given a window, the back-ends; start_gui_frame opens a frame, draw
// fills and renders it, and close_gui takes everything down. The static flags frame_started_ and
// backends_active_ are shared by the layers, so a started frame is drawn at most once and a
// headless context skips the back-end calls. Input arrives through the forwarders, whose result
// tells the caller whether ImGui wants that device.
constexpr int gl_srgb_alpha = 0x8C42;
constexpr float menu_bar_zone = 50.f; // pixels from the top where the pointer shows the menu

// ImGui derives the identity of a window or menu from its label, so a label passed through here
// gets a new identity when its translation changes.
char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

// Null means the file was not found or its path could not be resolved; load_fonts then substitutes
// another font. The ranges are inclusive first-last pairs closed by 0, and characters outside them
// get no glyph of their own.
ImFont *load_font_file(char const *path, float size) {
    // Must outlive the atlas, which keeps the pointer.
    static ImWchar const glyph_ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2070, 0x2079, 0x2500, 0x256C, 0};
    if (!file_exists(path)) {
        return nullptr;
    }
    auto const resolved = resolve_file_path(path);
    if (resolved.empty()) {
        return nullptr;
    }
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(resolved.c_str(), size, nullptr, glyph_ranges);
}

// Alpha is blended like the colours and t is not clamped: 0 gives a, 1 gives b, and red going from
// 0.42 to 0.21 at 0.8 gives 0.252.
ImVec4 lerp(ImVec4 const &a, ImVec4 const &b, float t) {
    return ImVec4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}

} // namespace

// The settings must be loaded before this runs, since font size, scale and renderer choice are
// read here. The context comes first because GetIO, the font atlas and the style all live in it.
// With a null window the work ends after the style and backends_active_ stays false.
bool ui_layer::start_gui(GLFWwindow *window) {
    gui_window = window;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    gui_io = &ImGui::GetIO();
    // The GUI never changes the pointer's shape.
    gui_io->ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    load_fonts();
    apply_style();
    if (window != nullptr) {
        ImGui_ImplGlfw_InitForOpenGL(window, false); // our own callbacks forward the events
        // Kept for the whole run: a scenario's settings may name another renderer later.
        legacy_backend_ = global_settings().legacy_renderer;
        // The legacy setting wins when both are on, so at most one of the two flags is true;
        // neither means the desktop OpenGL 3 back-end. Frame start, rendering and shutdown test
        // the flags in this same order and must go on matching it.
        es_backend_ = !legacy_backend_ && global_settings().gfx_usegles;
        if (legacy_backend_) {
            ImGui_ImplOpenGL2_Init();
        } else if (es_backend_) {
            // The back-end keeps the header in 32 bytes and its ES shaders declare their own
            // precision, so the version line alone.
            ImGui_ImplOpenGL3ES_Init("#version 300 es");
        } else {
            ImGui_ImplOpenGL3_Init("#version 330 core");
        }
        backends_active_ = true;
    }
    return true;
}

// Must run before the first frame, while fonts can still be added to the atlas. A missing font
// borrows the other one, and if both are missing they share ImGui's built-in font. The first font
// added is also the one ImGui uses by default, so the proportional font is loaded before the
// monospaced one.
void ui_layer::load_fonts() {
    float const size = global_settings().ui_fontsize;
    gui_font = load_font_file("fonts/dejavusans.ttf", size);
    gui_font_mono = load_font_file("fonts/dejavusansmono.ttf", size);
    if (gui_font == nullptr && gui_font_mono == nullptr) {
        gui_font = gui_font_mono = gui_io->Fonts->AddFontDefault();
    } else if (gui_font_mono == nullptr) {
        gui_font_mono = gui_font;
    } else if (gui_font == nullptr) {
        gui_font = gui_font_mono;
    }
}

// Colours not assigned here keep the defaults set by CreateContext. Call it once per context: the
// scaling at the end multiplies the current sizes, so a second call at scale 1.5 would leave them
// at 2.25 times the default.
void ui_layer::apply_style() {
    ImGuiStyle &style = ImGui::GetStyle();
    ImVec4 *colors = style.Colors;
    // One green at different opacities marks interactive parts, such as 0.4 for a hovered frame
    // and 0.67 for an active one.
    auto const accent = [](float alpha) { return ImVec4(0.42f, 0.64f, 0.23f, alpha); };
    colors[ImGuiCol_Text] = ImVec4(1.f, 1.f, 1.f, 1.f);
    colors[ImGuiCol_TextDisabled] = ImVec4(0.35f, 0.35f, 0.35f, 1.f);
    colors[ImGuiCol_WindowBg] = ImVec4(0.04f, 0.04f, 0.04f, 0.94f);
    colors[ImGuiCol_ChildBg] = ImVec4(0.f, 0.f, 0.f, 0.f);
    colors[ImGuiCol_PopupBg] = ImVec4(0.06f, 0.06f, 0.06f, 0.94f);
    colors[ImGuiCol_Border] = ImVec4(0.31f, 0.34f, 0.31f, 0.5f);
    colors[ImGuiCol_BorderShadow] = ImVec4(0.f, 0.f, 0.f, 0.f);
    colors[ImGuiCol_FrameBg] = ImVec4(0.21f, 0.28f, 0.17f, 0.54f);
    colors[ImGuiCol_FrameBgHovered] = accent(0.4f);
    colors[ImGuiCol_FrameBgActive] = accent(0.67f);
    colors[ImGuiCol_TitleBg] = ImVec4(0.03f, 0.03f, 0.03f, 1.f);
    colors[ImGuiCol_TitleBgActive] = ImVec4(0.21f, 0.28f, 0.17f, 1.f);
    colors[ImGuiCol_TitleBgCollapsed] = ImVec4(0.f, 0.f, 0.f, 0.51f);
    colors[ImGuiCol_MenuBarBg] = ImVec4(0.1f, 0.1f, 0.1f, 1.f);
    colors[ImGuiCol_ScrollbarBg] = ImVec4(0.01f, 0.01f, 0.01f, 0.53f);
    colors[ImGuiCol_ScrollbarGrab] = ImVec4(0.22f, 0.22f, 0.22f, 1.f);
    colors[ImGuiCol_ScrollbarGrabHovered] = ImVec4(0.29f, 0.29f, 0.29f, 1.f);
    colors[ImGuiCol_ScrollbarGrabActive] = ImVec4(0.36f, 0.36f, 0.36f, 1.f);
    colors[ImGuiCol_CheckMark] = accent(1.f);
    colors[ImGuiCol_SliderGrab] = ImVec4(0.37f, 0.53f, 0.25f, 1.f);
    colors[ImGuiCol_SliderGrabActive] = accent(1.f);
    colors[ImGuiCol_Button] = accent(0.4f);
    colors[ImGuiCol_ButtonHovered] = accent(1.f);
    colors[ImGuiCol_ButtonActive] = ImVec4(0.37f, 0.54f, 0.19f, 1.f);
    colors[ImGuiCol_Header] = accent(0.31f);
    colors[ImGuiCol_HeaderHovered] = accent(0.8f);
    colors[ImGuiCol_HeaderActive] = accent(1.f);
    // Copies the value, so the border colour has to be assigned earlier.
    colors[ImGuiCol_Separator] = colors[ImGuiCol_Border];
    colors[ImGuiCol_SeparatorHovered] = ImVec4(0.29f, 0.41f, 0.18f, 0.78f);
    colors[ImGuiCol_SeparatorActive] = ImVec4(0.29f, 0.41f, 0.18f, 1.f);
    colors[ImGuiCol_ResizeGrip] = accent(0.25f);
    colors[ImGuiCol_ResizeGripHovered] = accent(0.67f);
    colors[ImGuiCol_ResizeGripActive] = accent(0.95f);
    // Each tab colour builds on the ones before it.
    colors[ImGuiCol_Tab] = lerp(colors[ImGuiCol_Header], colors[ImGuiCol_TitleBgActive], 0.8f);
    colors[ImGuiCol_TabHovered] = accent(0.8f);
    colors[ImGuiCol_TabActive] = lerp(colors[ImGuiCol_HeaderActive], colors[ImGuiCol_TitleBgActive], 0.6f);
    // Takes the finished tab colour 80 percent of the way to the title background. Its red goes
    // from 0.42 to 0.252 in the tab blend, then to 0.0744 here.
    colors[ImGuiCol_TabUnfocused] = lerp(colors[ImGuiCol_Tab], colors[ImGuiCol_TitleBg], 0.8f);
    colors[ImGuiCol_TabUnfocusedActive] = lerp(colors[ImGuiCol_TabActive], colors[ImGuiCol_TitleBg], 0.4f);
    colors[ImGuiCol_PlotLines] = ImVec4(0.61f, 0.61f, 0.61f, 1.f);
    colors[ImGuiCol_PlotLinesHovered] = ImVec4(1.f, 0.43f, 0.35f, 1.f);
    colors[ImGuiCol_PlotHistogram] = ImVec4(0.9f, 0.7f, 0.f, 1.f);
    colors[ImGuiCol_PlotHistogramHovered] = ImVec4(1.f, 0.6f, 0.f, 1.f);
    colors[ImGuiCol_TextSelectedBg] = accent(0.35f);
    colors[ImGuiCol_DragDropTarget] = ImVec4(1.f, 1.f, 0.f, 0.9f);
    colors[ImGuiCol_NavHighlight] = ImVec4(0.26f, 0.59f, 0.98f, 1.f);
    colors[ImGuiCol_NavWindowingHighlight] = ImVec4(1.f, 1.f, 1.f, 0.7f);
    colors[ImGuiCol_NavWindowingDimBg] = ImVec4(0.8f, 0.8f, 0.8f, 0.2f);
    colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0.8f, 0.8f, 0.8f, 0.35f);
    // Scales paddings, spacings and roundings but not the fonts, whose size comes from ui_fontsize
    // alone.
    style.ScaleAllSizes(global_settings().ui_scale);
}

// Without a context this does nothing, so frame_started_ stays false and a following draw returns
// at once.
void ui_layer::start_gui_frame() {
    if (ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    if (frame_started_) {
        ImGui::EndFrame(); // the last frame was never drawn
    }
    // The back-ends go before ImGui::NewFrame because they supply the display size, elapsed time
    // and input state that it reads.
    if (backends_active_) {
        if (legacy_backend_) {
            ImGui_ImplOpenGL2_NewFrame();
        } else if (es_backend_) {
            ImGui_ImplOpenGL3ES_NewFrame();
        } else {
            ImGui_ImplOpenGL3_NewFrame();
        }
        ImGui_ImplGlfw_NewFrame();
    }
    ImGui::NewFrame();
    frame_started_ = true;
}

void ui_layer::close_gui() {
    if (ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    // An open frame has to be ended before the context can go; nothing of it reaches the screen.
    if (frame_started_) {
        ImGui::EndFrame();
        frame_started_ = false;
    }
    // The back-ends keep their data in the context, so they shut down before DestroyContext.
    // Clearing the flag stops the forwarders from calling them afterwards.
    if (backends_active_) {
        if (legacy_backend_) {
            ImGui_ImplOpenGL2_Shutdown();
        } else if (es_backend_) {
            ImGui_ImplOpenGL3ES_Shutdown();
        } else {
            ImGui_ImplOpenGL3_Shutdown();
        }
        ImGui_ImplGlfw_Shutdown();
        backends_active_ = false;
    }
    ImGui::DestroyContext();
    // These pointed into the destroyed context. The forwarders test gui_io for null, so input
    // arriving later is reported as unclaimed.
    gui_io = nullptr;
    gui_font = nullptr;
    gui_font_mono = nullptr;
    gui_window = nullptr;
}

// ImGui gets the event before the question is asked, but it works out its capture flags in
// NewFrame, so the answer reflects the last frame start rather than this event. The other
// forwarders behave the same way.
bool ui_layer::forward_key(int key, int scancode, int action, int mods) {
    if (backends_active_) {
        ImGui_ImplGlfw_KeyCallback(gui_window, key, scancode, action, mods);
    }
    return gui_io != nullptr && gui_io->WantCaptureKeyboard;
}

// Typed characters follow the keyboard flag, so a focused text field claims both the key and the
// character it produces.
bool ui_layer::forward_char(unsigned int codepoint) {
    if (backends_active_) {
        ImGui_ImplGlfw_CharCallback(gui_window, codepoint);
    }
    return gui_io != nullptr && gui_io->WantCaptureKeyboard;
}

// Buttons and the wheel follow the mouse flag, which ImGui also holds while a button pressed over
// one of its windows stays down.
bool ui_layer::forward_mouse_button(int button, int action, int mods) {
    if (backends_active_) {
        ImGui_ImplGlfw_MouseButtonCallback(gui_window, button, action, mods);
    }
    return gui_io != nullptr && gui_io->WantCaptureMouse;
}

bool ui_layer::forward_scroll(double x_offset, double y_offset) {
    if (backends_active_) {
        ImGui_ImplGlfw_ScrollCallback(gui_window, x_offset, y_offset);
    }
    return gui_io != nullptr && gui_io->WantCaptureMouse;
}

// Without a window only the flag changes, and draw_tooltip still sees it. A merely hidden cursor
// counts as enabled; only the disabled mode clears the flag.
void ui_layer::set_cursor_mode(int mode) {
    if (gui_window != nullptr) {
        glfwSetInputMode(gui_window, GLFW_CURSOR, mode);
    }
    cursor_enabled = mode != GLFW_CURSOR_DISABLED;
}

ui_layer::ui_layer() {
    log_panel.size = {700, 400};
    if (global_settings().loadinglog) {
        // The list holds plain pointers and never deletes. This one points at a member, so it
        // stays valid as long as the layer does.
        listed_panels.push_back(&log_panel);
    }
}

ui_layer::~ui_layer() = default;

// True means the key was used up here. Y and N count only while the quit popup is open; otherwise
// they return false and remain available to the caller.
bool ui_layer::on_key(int key, int action) {
    if (action != GLFW_PRESS) {
        return false;
    }
    switch (key) {
    case GLFW_KEY_PRINT_SCREEN:
        global_application().request_screenshot();
        return true;
    case GLFW_KEY_F9:
        log_panel.is_open = !log_panel.is_open;
        return true;
    case GLFW_KEY_F10:
        quit_popup_open = !quit_popup_open;
        return true;
    case GLFW_KEY_Y:
        if (quit_popup_open) {
            global_application().request_quit(false);
            return true;
        }
        return false;
    case GLFW_KEY_N:
        if (quit_popup_open) {
            quit_popup_open = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool ui_layer::on_cursor_pos(double x, double y) { return false; }

bool ui_layer::on_mouse_button(int button, int action) { return false; }

void ui_layer::update() {
    // Listed panels stay in the list when closed and can be reopened, whereas owned ones are
    // deleted on closing.
    for (auto *panel : listed_panels) {
        panel->update();
    }
    // Backwards, so that removing a closed panel keeps the walk valid.
    for (auto index = owned_panels.size(); index-- > 0;) {
        owned_panels[index]->update();
        // Tested after the panel's own update, so a panel that closes itself there is deleted in
        // the same pass. One closed by its close box during drawing goes at the next update.
        if (!owned_panels[index]->is_open) {
            owned_panels.erase(owned_panels.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

// ImGui's bars take fractions, so 45 percent is stored as 0.45. Any non-zero value also keeps the
// menu bar hidden.
void ui_layer::show_progress(float main_percent, float second_percent) {
    progress = {main_percent * 0.01f, second_percent * 0.01f};
}

void ui_layer::adopt_panel(std::unique_ptr<ui_panel> panel) {
    if (panel == nullptr) {
        return;
    }
    for (auto const &owned : owned_panels) {
        if (owned->name == panel->name) {
            return; // the newcomer is deleted here
        }
    }
    // Forced open because update deletes closed owned panels; one arriving closed would be gone
    // after the next pass.
    panel->is_open = true;
    owned_panels.push_back(std::move(panel));
}

// Destroys the owned panels, so plain pointers to them become invalid. The log panel only leaves
// the list. Do not call this from a panel's update or draw: those loops are walking the same two
// vectors.
void ui_layer::drop_panels() {
    listed_panels.clear();
    owned_panels.clear();
}

void ui_layer::set_background(std::string const &texture_name) {
    if (texture_name.empty()) {
        background_texture = 0;
        return;
    }
    auto const &renderer = global_renderer();
    // Without a renderer the result is 0, which draw_background takes as no background. The name
    // is not kept, so it has to be set again once a renderer exists.
    background_texture = renderer ? renderer->Lookup_Texture(texture_name, true, gl_srgb_alpha) : 0;
}

std::string pick_random_background() {
    namespace fs = std::filesystem;
    std::error_code error;
    // The root is made absolute with its links resolved, as each file is below, so the two can be
    // compared to get a relative path. A missing directory shows up as an error, not an exception.
    auto const textures = fs::canonical("textures", error);
    if (error) {
        return {};
    }
    std::vector<std::string> names;
    // A failure to open or advance ends the walk, and the names gathered so far are still used.
    for (fs::directory_iterator entry{textures / "logo", error}, end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error)) {
            continue;
        }
        auto const file = fs::canonical(entry->path(), error);
        if (!error) {
            // A file "logo/a.png" under the root is stored under just that name, with forward
            // slashes on every platform.
            names.push_back(file.lexically_relative(textures).generic_string());
        }
        error.clear();
    }
    if (names.empty()) {
        return {};
    }
    // Rounded, so the first and the last name are drawn half as often as the others.
    auto const last = static_cast<double>(names.size() - 1);
    // With three names the draw runs from 0 to 2: below 0.5 picks the first, from there up to 1.5
    // the second, and the rest the third. A single name gives index 0.
    auto const index = static_cast<std::size_t>(std::lround(random_uniform(0.0, last)));
    return names[std::min(index, names.size() - 1)];
}

// An empty pick leaves the current background in place, whereas set_background with an empty name
// would remove it.
void ui_layer::load_random_background() {
    auto const name = pick_random_background();
    if (!name.empty()) {
        set_background(name);
    }
}

// Needs start_gui_frame first. The final step clears frame_started_, so a second call in the same
// frame draws nothing. Derived layers add their windows through draw_windows, which must come
// before rendering.
void ui_layer::draw() {
    if (!frame_started_) {
        return;
    }
    draw_background();
    draw_progress();
    draw_panels();
    if (demo_window_open) {
        ImGui::ShowDemoWindow(&demo_window_open);
    }
    draw_tooltip();
    draw_menu_bar();
    draw_quit_popup();
    draw_windows();
    render_frame();
}

void ui_layer::draw_background() {
    if (background_texture == 0 || !global_renderer()) {
        return;
    }
    auto &texture = global_renderer()->Texture_Data(background_texture);
    // Comes before the image call because texture.id is read there.
    texture.make_gl_object(false);
    auto const display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(display);
    // Keeping the window from coming to the front on focus means a click on the background cannot
    // cover the panels.
    auto const flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                       ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("Logo", nullptr, flags)) {
        // Texture rows run bottom-up: flip vertically.
        auto const image = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.id));
        ImGui::Image(image, display, ImVec2(0.f, 1.f), ImVec2(1.f, 0.f));
    }
    // ImGui requires End after every Begin, even one that returned false, so it stands outside the
    // condition.
    ImGui::End();
}

void ui_layer::draw_progress() {
    if (progress.x == 0.f && progress.y == 0.f) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(50.f, 50.f));
    // A size of 0 on an axis makes ImGui fit the window to its contents.
    ImGui::SetNextWindowSize(ImVec2(0.f, 0.f));
    if (ImGui::Begin(translated("Loading"), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize)) {
        // A null text makes ImGui print the percentage on the bar; an empty string would print
        // nothing.
        ImGui::ProgressBar(progress.x, ImVec2(300.f, 0.f), progress_text.empty() ? nullptr : progress_text.c_str());
        ImGui::ProgressBar(progress.y, ImVec2(300.f, 0.f));
    }
    ImGui::End();
}

void ui_layer::draw_panels() {
    for (auto *panel : listed_panels) {
        panel->draw();
    }
    for (auto const &panel : owned_panels) {
        panel->draw();
    }
}

void ui_layer::draw_tooltip() {
    // Shown only with a free pointer that the GUI has not claimed. The "%s" keeps percent signs in
    // the text from being read as a format.
    if (cursor_enabled && !ImGui::GetIO().WantCaptureMouse && !tooltip_text.empty()) {
        ImGui::SetTooltip("%s", tooltip_text.c_str());
    }
}

void ui_layer::draw_menu_bar() {
    auto const &settings = global_settings();
    bool const pointer_at_top = settings.mouse_control_active && settings.cursor_position.y < menu_bar_zone;
    // The capture test keeps the bar up while the pointer is in an open menu, below the 50-pixel
    // zone. Any progress on display hides the bar.
    if (!(pointer_at_top || ImGui::GetIO().WantCaptureMouse) || progress.x != 0.f || progress.y != 0.f) {
        return;
    }
    if (ImGui::BeginMainMenuBar()) {
        draw_menu_entries();
        ImGui::EndMainMenuBar();
    }
}

void ui_layer::draw_menu_entries() {
    auto &settings = global_settings();
    if (ImGui::BeginMenu(translated("General"))) {
        ImGui::MenuItem(translated("Debug mode"), nullptr, &debug_mode);
        ImGui::MenuItem(translated("Quit"), "F10", &quit_popup_open);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(translated("Tools"))) {
        static bool logging_to_file = (settings.debuglog & 1) != 0;
        ImGui::MenuItem(translated("Logging to log.txt"), nullptr, &logging_to_file);
        // Only bit 0 is written and the others are kept: 6 becomes 7 when the item is ticked and 6
        // again when it is not.
        settings.debuglog = logging_to_file ? (settings.debuglog | 1) : (settings.debuglog & ~1);
        if (ImGui::MenuItem(translated("Screenshot"), "PrtScr")) {
            global_application().request_screenshot();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(translated("Windows"))) {
        ImGui::MenuItem(translated("Log"), "F9", &log_panel.is_open);
        if (debug_mode) {
            ImGui::MenuItem(translated("ImGui Demo"), nullptr, &demo_window_open);
            auto const &renderer = global_renderer();
            bool const headlights = renderer && renderer->Debug_Ui_Visible(std::nullopt);
            if (ImGui::MenuItem(translated("Headlight config"), nullptr, headlights) && renderer) {
                renderer->Debug_Ui_Visible(!headlights);
            }
        }
        ImGui::EndMenu();
    }
}

void ui_layer::draw_quit_popup() {
    if (!quit_popup_open) {
        return;
    }
    ImGui::SetNextWindowSize(ImVec2(0.f, 0.f));
    // ImGui gets the flag's address, so the close box clears it just as the No button does. Yes
    // only asks the application to quit and leaves the popup open.
    if (ImGui::Begin(translated("Quit"), &quit_popup_open, ImGuiWindowFlags_NoResize)) {
        ImGui::TextUnformatted(translated("Quit simulation?"));
        if (ImGui::Button(translated("Yes"))) {
            global_application().request_quit(false);
        }
        ImGui::SameLine();
        if (ImGui::Button(translated("No"))) {
            quit_popup_open = false;
        }
    }
    ImGui::End();
}

void ui_layer::render_frame() {
    // The back-end binds buffers behind the GL layer's back.
    gl::buffer::unbind_target(0);
    // Also runs without back-ends: it closes the frame and builds the draw data, so headless
    // frames complete normally.
    ImGui::Render();
    frame_started_ = false;
    if (!backends_active_) {
        return;
    }
    if (legacy_backend_) {
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    } else if (es_backend_) {
        ImGui_ImplOpenGL3ES_RenderDrawData(ImGui::GetDrawData());
    } else {
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
}
