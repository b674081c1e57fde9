// Inside the dialog stand-in: what shows one dialog while it runs. Its own OpenGL context on
// the dialog's window (made current before every frame, so that it never disturbs another
// window's context) and its own Dear ImGui context with DejaVu Sans loaded for the Windows-1252
// characters; the controls drawn at their resource rectangles (dialog units scaled by the
// font's average character size, as Windows does); clicks and chosen rows collected during the
// frame and handed to the dialog afterwards, so that a handler may run loops of its own.
#pragma once

#include "winwindow.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class dlgDialog;
class dlgUpDown;
struct dlgControlState;
struct dlgIcon;
struct ImGuiContext;

class dlgRenderer {
  public:
    // A user action seen while drawing.
    struct Action {
        enum Kind { Click, Pick, DoubleClick, Type, Focus, Spin, Key };
        Kind kind = Click;
        int32_t id = 0;
        int32_t row = -1;            // Pick, DoubleClick: the row; Spin: steps; Key: the key
        std::string text;            // Type: the edit's new text (Windows-1252)
        dlgUpDown* upDown = nullptr; // Spin
    };

    // Makes the ImGui context and its fonts (no window needed yet).
    explicit dlgRenderer(dlgDialog& dialog);
    ~dlgRenderer();
    dlgRenderer(const dlgRenderer&) = delete;
    dlgRenderer& operator=(const dlgRenderer&) = delete;

    // Dialog units to pixels.
    int32_t pixelsX(int32_t units) const;
    int32_t pixelsY(int32_t units) const;

    // Makes the OpenGL context on the window and starts the toolkit's back ends.
    bool open(winHandle window);
    // Draws one frame; with capture, also reads it back (0xAARRGGBB, bottom row first).
    void frame(std::vector<uint32_t>* capture = nullptr, int32_t* width = nullptr,
               int32_t* height = nullptr);
    // The actions of the frames drawn since the last call.
    std::vector<Action> takeActions();

  private:
    void push(Action::Kind kind, int32_t id, int32_t row = -1, std::string text = {},
              dlgUpDown* upDown = nullptr);
    void drawControls();
    void drawEdit(const dlgControlState& c, float width);
    void drawUpDowns();
    void makeCurrent();
    uint32_t iconTexture(const dlgIcon* icon);
    static void onNativeEvent(const void* nativeEvent, void* user);

    dlgDialog& dialog;
    ImGuiContext* context = nullptr;
    float baseX = 6.0f;  // average character width, pixels
    float baseY = 13.0f; // character height, pixels
    winHandle window = nullptr;
    void* glContext = nullptr;
    bool backEnds = false;
    int32_t listener = 0;
    std::map<const dlgIcon*, uint32_t> textures;
    std::vector<Action> actions;
};
