// A headless Dear ImGui for panel tests: frames without a back-end, the logged text of a window body,
// window lookup, draw-list colours and pointer/keyboard input aimed at widgets found by their labels.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace gui_probe {

// What one frame draws: whole windows (Begin ... End), as a panel's draw does.
using frame_body = std::function<void()>;

class probe {
public:
    static constexpr int enter_key = 257; // any free slot of io.KeysDown

    explicit probe(ImVec2 display = ImVec2(1280.f, 720.f)) {
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        auto &io = ImGui::GetIO();
        io.IniFilename = nullptr; // no imgui.ini: first-use places always apply
        io.DisplaySize = display;
        io.DeltaTime = 1.f / 60.f;
        io.KeyMap[ImGuiKey_Enter] = enter_key;
        unsigned char *pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~probe() {
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    probe(probe const &) = delete;
    probe &operator=(probe const &) = delete;

    // One frame: the body's windows are built, the hovered widget noted, then rendered to draw lists.
    void frame(frame_body const &body) {
        ImGui::NewFrame();
        body();
        hovered_ = GImGui->HoveredId; // before Render, which starts no new frame but may change it
        ImGui::Render();
    }
    // The widget the pointer was over in the last frame.
    ImGuiID hovered_id() const { return hovered_; }

    // The contents drawn in a window of the probe's own at the origin, filling the display, with the log
    // capture on; the text is read inside the window, since ending a top-level window clears the log.
    std::string capture(frame_body const &contents, char const *window = "probe") {
        std::string text;
        frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            if (ImGui::Begin(window)) {
                ImGui::LogToBuffer(0); // 0: closed headers stay closed while logging
                contents();
                text = GImGui->LogBuffer.c_str();
                ImGui::LogFinish();
            }
            ImGui::End();
        });
        return text;
    }
    // A body drawing the contents in the same window that capture uses.
    static frame_body in_window(frame_body contents, char const *window = "probe") {
        return [contents = std::move(contents), window] {
            ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            if (ImGui::Begin(window)) {
                contents();
            }
            ImGui::End();
        };
    }

    // The window of that "title###name" (or plain name) as the last frame left it; null if never drawn.
    static ImGuiWindow *window(std::string const &name) { return ImGui::FindWindowByName(name.c_str()); }
    // The same, only when the last frame drew it.
    static ImGuiWindow *drawn_window(std::string const &name) {
        auto *found = window(name);
        return found != nullptr && found->Active ? found : nullptr;
    }
    // The packed colours of the window's draw-list vertices from the last frame.
    static std::vector<ImU32> vertex_colours(ImGuiWindow const &window) {
        std::vector<ImU32> colours;
        for (auto const &vertex : window.DrawList->VtxBuffer) {
            colours.push_back(vertex.col);
        }
        return colours;
    }
    static bool has_colour(ImGuiWindow const &window, ImVec4 colour) {
        ImU32 const packed = ImGui::ColorConvertFloat4ToU32(colour);
        for (auto const &vertex : window.DrawList->VtxBuffer) {
            if (vertex.col == packed) {
                return true;
            }
        }
        return false;
    }

    // A point over the widget of that label in the named window, found by moving the pointer until the
    // widget reports itself hovered; the seed is the ID stack's top (the window's own ID by default).
    std::optional<ImVec2> find(std::string_view label, std::string const &window_name, frame_body const &body,
                               std::optional<ImGuiID> seed = std::nullopt) {
        frame(body); // the window exists and has its place
        auto const *found = window(window_name);
        if (found == nullptr) {
            return std::nullopt;
        }
        ImGuiID const id = ImHashStr(label.data(), label.size(), seed.value_or(found->ID));
        ImVec2 const min = found->Pos;
        ImVec2 const max(found->Pos.x + found->Size.x, found->Pos.y + found->Size.y);
        float const left = min.x + ImGui::GetStyle().WindowPadding.x + 3.f;
        // widgets mostly start at the left edge of the content: that column first, then the whole window
        if (auto point = sweep(id, body, left, left, min.y, max.y)) {
            return point;
        }
        return sweep(id, body, min.x + 2.f, max.x - 2.f, min.y, max.y);
    }

    // Hover, press and release at one point: a button there reports its click on the release.
    void click(ImVec2 point, frame_body const &body) {
        auto &io = ImGui::GetIO();
        io.MousePos = point;
        frame(body);
        io.MouseDown[0] = true;
        frame(body);
        io.MouseDown[0] = false;
        frame(body);
    }
    // An ImGui::ActivateItem press: the widget is active for one frame, then let go in the next.
    void activate(ImGuiID id, frame_body const &body) {
        frame([&] {
            body();
            ImGui::ActivateItem(id);
        });
        frame(body);
        frame(body);
    }
    // Press at one point, move with the button held, release there.
    void drag(ImVec2 from, ImVec2 to, frame_body const &body) {
        auto &io = ImGui::GetIO();
        io.MousePos = from;
        frame(body);
        io.MouseDown[0] = true;
        frame(body);
        io.MousePos = to;
        frame(body);
        frame(body);
        io.MouseDown[0] = false;
        frame(body);
    }
    // Ctrl+click (a slider or drag becomes a text field), the characters typed, then Enter.
    void type_into(ImVec2 point, std::string_view text, frame_body const &body) {
        auto &io = ImGui::GetIO();
        io.MousePos = point;
        frame(body);
        io.KeyCtrl = true;
        io.MouseDown[0] = true;
        frame(body);
        io.MouseDown[0] = false;
        frame(body);
        io.KeyCtrl = false; // a held ctrl keeps characters out of text fields
        frame(body);
        type(text, body);
        press_enter(body);
    }
    // Characters typed into the focused text field.
    void type(std::string_view text, frame_body const &body) {
        for (char const c : text) {
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
        }
        frame(body);
    }
    void press_enter(frame_body const &body) {
        auto &io = ImGui::GetIO();
        io.KeysDown[enter_key] = true;
        frame(body);
        io.KeysDown[enter_key] = false;
        frame(body);
    }

    // The visible ASCII glyphs of the last frame in drawing order (blanks draw nothing).
    static std::string drawn_text() {
        std::unordered_map<unsigned long long, char> glyph_at;
        auto const *font = ImGui::GetIO().Fonts->Fonts[0];
        for (auto const &glyph : font->Glyphs) {
            if (glyph.Visible && glyph.Codepoint < 128) {
                glyph_at[uv_key(glyph.U0, glyph.V0)] = static_cast<char>(glyph.Codepoint);
            }
        }
        std::string text;
        auto const *data = ImGui::GetDrawData();
        for (int list = 0; list < data->CmdListsCount; ++list) {
            for (auto const &vertex : data->CmdLists[list]->VtxBuffer) {
                auto const found = glyph_at.find(uv_key(vertex.uv.x, vertex.uv.y));
                if (found != glyph_at.end()) {
                    text += found->second;
                }
            }
        }
        return text;
    }

    // The visible ASCII glyphs of one draw list (one window's drawing), in drawing order, with their
    // quads in display coordinates; every font of the atlas.
    struct drawn_glyph {
        char character;
        ImVec2 min;
        ImVec2 max;
    };
    static std::vector<drawn_glyph> glyphs_of(ImDrawList const &list) {
        std::map<std::pair<float, float>, ImFontGlyph const *> by_corner;
        for (auto const *font : ImGui::GetIO().Fonts->Fonts) {
            for (auto const &glyph : font->Glyphs) {
                if (glyph.Visible && glyph.Codepoint < 128) {
                    by_corner[{glyph.U0, glyph.V0}] = &glyph;
                }
            }
        }
        std::vector<drawn_glyph> glyphs;
        auto const &vertices = list.VtxBuffer;
        for (int index = 0; index + 2 < vertices.Size; ++index) {
            auto const found = by_corner.find({vertices[index].uv.x, vertices[index].uv.y});
            if (found != by_corner.end() && vertices[index + 2].uv.x == found->second->U1 &&
                vertices[index + 2].uv.y == found->second->V1) {
                glyphs.push_back({static_cast<char>(found->second->Codepoint), vertices[index].pos, vertices[index + 2].pos});
            }
        }
        return glyphs;
    }
    static std::string drawn_text(ImDrawList const &list) {
        std::string text;
        for (auto const &glyph : glyphs_of(list)) {
            text += glyph.character;
        }
        return text;
    }
    // The middle of the first glyph of that text (blanks left out) in one draw list; the last match
    // when asked, for a label that also ends an earlier text.
    static std::optional<ImVec2> text_place(ImDrawList const &list, std::string label, bool last = false) {
        std::erase(label, ' ');
        auto const glyphs = glyphs_of(list);
        std::string text;
        for (auto const &glyph : glyphs) {
            text += glyph.character;
        }
        auto const at = last ? text.rfind(label) : text.find(label);
        if (label.empty() || at == std::string::npos) {
            return std::nullopt;
        }
        auto const &first = glyphs[at];
        return ImVec2((first.min.x + first.max.x) / 2.f, (first.min.y + first.max.y) / 2.f);
    }

private:
    std::optional<ImVec2> sweep(ImGuiID id, frame_body const &body, float x0, float x1, float y0, float y1) {
        constexpr float step_x = 8.f;
        constexpr float step_y = 3.f;
        auto &io = ImGui::GetIO();
        ImVec2 const before = io.MousePos;
        for (float y = y0 + 1.f; y < y1; y += step_y) {
            for (float x = x0; x <= x1; x += step_x) {
                io.MousePos = ImVec2(x, y);
                frame(body);
                if (hovered_ == id) {
                    return io.MousePos;
                }
            }
        }
        io.MousePos = before;
        return std::nullopt;
    }
    static unsigned long long uv_key(float u, float v) {
        unsigned int bits_u = 0;
        unsigned int bits_v = 0;
        std::memcpy(&bits_u, &u, sizeof u);
        std::memcpy(&bits_v, &v, sizeof v);
        return static_cast<unsigned long long>(bits_u) << 32 | bits_v;
    }

    ImGuiContext *previous_ = nullptr;
    ImGuiContext *context_ = nullptr;
    ImGuiID hovered_ = 0;
};

} // namespace gui_probe
