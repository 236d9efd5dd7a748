// The GUI of one application mode, and the process-wide GUI context the layers draw into.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "application/ui_panel.h"
#include "gfx/gfx_renderer.h"

struct GLFWwindow;
struct ImGuiIO;
struct ImFont;

class ui_layer {
public:
    // GUI life cycle, called by the application.
    // A null window makes a headless context: no GLFW or GL back-end, frames still run.
    static bool start_gui(GLFWwindow *window);
    static void start_gui_frame();
    // Ends a frame that was started but not drawn, then shuts the back-ends and the context down.
    static void close_gui();

    // Forwarders from the program's GLFW callbacks; each returns whether the GUI claims the device.
    static bool forward_key(int key, int scancode, int action, int mods);
    static bool forward_char(unsigned int codepoint);
    static bool forward_mouse_button(int button, int action, int mods);
    static bool forward_scroll(double x_offset, double y_offset);

    static void set_cursor_mode(int mode);

    static inline GLFWwindow *gui_window = nullptr;
    static inline ImGuiIO *gui_io = nullptr;
    static inline ImFont *gui_font = nullptr;
    static inline ImFont *gui_font_mono = nullptr;
    static inline bool cursor_enabled = true; // false only in mouse look

    ui_layer();
    virtual ~ui_layer();
    ui_layer(ui_layer const &) = delete;
    ui_layer &operator=(ui_layer const &) = delete;

    // Only presses are consumed.
    virtual bool on_key(int key, int action);
    virtual bool on_cursor_pos(double x, double y);
    virtual bool on_mouse_button(int button, int action);
    virtual void update();
    virtual void draw_menu_entries();
    virtual void draw_windows() {}

    // Draws the whole layer and renders the frame; nothing when no GUI frame was started.
    void draw();
    // Percentages; both 0 hide the progress display.
    void show_progress(float main_percent, float second_percent);
    // Takes ownership; a panel whose name is already owned is deleted at once.
    void adopt_panel(std::unique_ptr<ui_panel> panel);
    void drop_panels();
    void set_background(std::string const &texture_name);
    void load_random_background();

    ui_log_panel log_panel{"Log", true};
    glm::vec2 progress{0.f, 0.f};
    std::string progress_text;
    texture_ref background_texture = 0;
    std::vector<ui_panel *> listed_panels;
    std::vector<std::unique_ptr<ui_panel>> owned_panels;
    std::string tooltip_text;
    bool quit_popup_open = false;
    bool demo_window_open = false;

private:
    void draw_background();
    void draw_progress();
    void draw_panels();
    void draw_tooltip();
    void draw_menu_bar();
    void draw_quit_popup();
    static void load_fonts();
    static void apply_style();
    static void render_frame();

    static inline bool backends_active_ = false;
    static inline bool legacy_backend_ = false; // OpenGL 2 drawing back-end
    static inline bool es_backend_ = false;     // the OpenGL 3 back-end's ES 3 build
    static inline bool frame_started_ = false;
};

// The background picked from "textures/logo": a path relative to "textures/"; empty when the
// directory is missing, unreadable or holds no file. One cosmetic draw when there is a choice.
std::string pick_random_background();
