// Drawing a dialog with Dear ImGui on its own OpenGL context.
#include "dlgrenderer.h"

#include "dlgdialog.h"
#include "dlginput.h"
#include "winevent.h"

#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

// Every character of the Windows-1252 code page, as Unicode ranges.
const ImWchar kWindows1252Ranges[] = {
    0x0020, 0x00FF, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x0178, 0x017D, 0x017E, 0x0192, 0x0192,
    0x02C6, 0x02C6, 0x02DC, 0x02DC, 0x2013, 0x2014, 0x2018, 0x201A, 0x201C, 0x201E, 0x2020, 0x2022,
    0x2026, 0x2026, 0x2030, 0x2030, 0x2039, 0x203A, 0x20AC, 0x20AC, 0x2122, 0x2122, 0};

#ifndef JX_DIALOG_FONT
// Used unless the build defines its own path. If no regular file is there, the constructor falls
// back to ImGui's built-in font.
#define JX_DIALOG_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

// Asked before loading, since ImGui asserts on a font file it cannot open. stat follows links, so
// a link to a font counts and a directory does not.
bool fileExists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Three bytes a character is the worst case, as for the euro sign, and one more holds the
// terminator. The result is then cut at the first null.
std::string utf8(const std::string& text) {
    std::string out(text.size() * 3 + 1, '\0');
    winUtf8FromCp1252(text.c_str(), out.data(), out.size());
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

} // namespace

// Decodes one UTF-8 sequence at a time and appends one byte for each. The text must be
// null-terminated and not null.
std::string dlgCp1252FromUtf8(const char* utf8Text) {
    // Entry i is the Unicode value of byte 0x80 + i; 0 marks a byte without a character.
    static const uint16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8Text); *p;) {
        uint32_t c = *p;
        // The number of continuation bytes the lead byte promises: 0xE2 promises 2. A continuation
        // byte with no lead gives -1 and becomes one '?'.
        int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        ++p;
        if (more < 0) {
            out += '?';
            continue;
        }
        // Keeps the payload bits of the lead byte. For the euro sign, E2 82 AC, the mask is 0x0F
        // and leaves 2; the loop then makes 0x82 and 0x20AC, which is entry 0 of the table and so
        // byte 0x80.
        c &= more == 0 ? 0x7F : (0x3F >> more);
        // Stops at the first byte that is not a continuation. The terminator is such a byte, so a
        // sequence cut short at the end does not read past the text.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p)
            c = (c << 6) | (*p & 0x3F);
        // The sequence broke off early: one '?' stands for it, and the byte that broke it is read
        // next as a new start.
        if (more > 0) {
            out += '?';
            continue;
        }
        // These values are the same in both encodings. 0x80 to 0x9F are left to the table, which
        // has no such values, so they become '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char mapped = '?';
        for (uint32_t i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == c)
                mapped = char(0x80 + i);
        out += mapped;
    }
    return out;
}

namespace {

// A label's text as Windows shows it: "&" marks the next letter as the mnemonic and is not
// shown; "&&" shows one "&".
std::string withoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark, and the letter after it is appended whatever it is, so "Save && E&xit"
        // gives "Save & Exit". A lone "&" at the very end is dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

// The SDL window an event concerns, 0 when none.
uint32_t windowOf(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        // SDL gives no window the id 0, so onNativeEvent ignores these events.
        return 0;
    }
}

// Switches ImGui to a context for as long as it lives.
class ContextScope {
  public:
    // ImGui's current context is a global, and each renderer has its own. The destructor puts the
    // previous one back on early returns too.
    explicit ContextScope(ImGuiContext* context) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
    // A copy would restore the previous context a second time, at the wrong moment.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

  private:
    ImGuiContext* previous;
};

const ImVec4 kFaceColour(0.83f, 0.82f, 0.78f, 1.0f); // the classic dialog face

} // namespace

// Needs no window: the font is loaded and measured here, so pixelsX and pixelsY already work
// before open. The caller's ImGui context is current again at the end.
dlgRenderer::dlgRenderer(dlgDialog& owner) : dialog(owner) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui writes no settings or log file into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // An 8-point dialog font is a 13-pixel one at the usual 96 dots an inch.
    const int32_t points =
        dialog.getResource().fontPoints > 0 ? dialog.getResource().fontPoints : 8;
    // A 10-point font gives 16.67 and is loaded at 17 pixels.
    const float pixels = std::round(float(points) * 5.0f / 3.0f);
    ImFont* font = nullptr;
    if (fileExists(JX_DIALOG_FONT))
        font = io.Fonts->AddFontFromFileTTF(JX_DIALOG_FONT, pixels, nullptr, kWindows1252Ranges);
    if (!font) {
        std::fprintf(stderr, "dialogs: font %s not found; texts beyond ASCII will not show\n",
                     JX_DIALOG_FONT);
        font = io.Fonts->AddFontDefault();
    }
    // The glyph widths measured below exist only once the atlas is built, and no frame has run yet
    // to build it.
    io.Fonts->Build();
    // The dialog's base units as Windows measures them: the average width of the letters and
    // the height of the font.
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // There are 52 letters, so dividing by 26, adding 1 and halving rounds the average to the
    // nearest pixel: a width of 400 gives 15.38, then 8.19, then 8.
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, letters);
    baseX = std::floor((size.x / 26.0f + 1.0f) / 2.0f);
    // A 13-pixel font gives a base height of 15.
    baseY = std::ceil(font->FontSize) + 2.0f;

    // This rewrites the whole colour table, so the dialog's own colours must be set after it.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    style.WindowRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
    style.FramePadding = ImVec2(4.0f, 1.0f);
    style.FrameRounding = 0.0f;
    style.FrameBorderSize = 1.0f;
    style.Colors[ImGuiCol_WindowBg] = kFaceColour;
    style.Colors[ImGuiCol_Button] = kFaceColour;
    style.Colors[ImGuiCol_Border] = ImVec4(0.40f, 0.40f, 0.40f, 1.0f);
    ImGui::SetCurrentContext(previous);
}

// Takes things down in the order they depend on each other: the listener, the textures, the back
// ends, the ImGui context and last the OpenGL context, which the back end still needs to free its
// font texture.
dlgRenderer::~dlgRenderer() {
    // The listener holds a bare pointer to this object, so it goes before anything it would use.
    if (listener)
        winRemoveNativeListener(listener);
    // Texture names belong to one OpenGL context, so this one must be current before they are
    // deleted.
    if (glContext) {
        makeCurrent();
        for (const auto& t : textures) {
            const GLuint id = t.second;
            glDeleteTextures(1, &id);
        }
    }
    {
        ContextScope scope(context);
        // Set only when both back ends started; open has already undone a half start itself.
        if (backEnds) {
            ImGui_ImplOpenGL2_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
    }
    // Compared while the context still exists. If it was the current one, ImGui is left with none
    // instead of a pointer to freed memory.
    const bool wasCurrent = ImGui::GetCurrentContext() == context;
    ImGui::DestroyContext(context);
    if (wasCurrent)
        ImGui::SetCurrentContext(nullptr);
    if (glContext) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(winGetNativeWindow(window)), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
    }
}

int32_t dlgRenderer::pixelsX(int32_t units) const {
    return int32_t(std::lround(float(units) * baseX / 4.0f));
}

// Eight vertical units make one base height. With a base of 15, 14 units are 26.25 pixels, rounded
// to 26.
int32_t dlgRenderer::pixelsY(int32_t units) const {
    return int32_t(std::lround(float(units) * baseY / 8.0f));
}

// On failure what was already made stays for the destructor; backEnds is then still false, so
// frame draws nothing.
bool dlgRenderer::open(winHandle target) {
    window = target;
    auto* sdl = static_cast<SDL_Window*>(winGetNativeWindow(window));
    if (!sdl)
        return false;
    // SDL keeps these settings for the process and applies them to contexts created afterwards, so
    // they come before SDL_GL_CreateContext. The OpenGL 2 back end draws with the fixed pipeline,
    // which the compatibility profile keeps.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    glContext = SDL_GL_CreateContext(sdl);
    if (!glContext) {
        std::fprintf(stderr, "dialogs: no OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    makeCurrent();
    ContextScope scope(context);
    if (!ImGui_ImplSDL2_InitForOpenGL(sdl, glContext))
        return false;
    if (!ImGui_ImplOpenGL2_Init()) {
        // Undone here because the destructor shuts the back ends down only when backEnds is set.
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    backEnds = true;
    // A person sees the dialog at the display's pace; without a display it draws at once.
    if (!winIsHeadless())
        SDL_GL_SetSwapInterval(1);
    // Added last, so that events reach ImGui only once its back ends are ready.
    listener = winAddNativeListener(onNativeEvent, this);
    return true;
}

// The listener hears events of other windows as well, so those that do not concern this dialog's
// window are dropped. Otherwise typing in one dialog would reach another.
void dlgRenderer::onNativeEvent(const void* nativeEvent, void* user) {
    auto* self = static_cast<dlgRenderer*>(user);
    const auto* e = static_cast<const SDL_Event*>(nativeEvent);
    auto* sdl = static_cast<SDL_Window*>(winGetNativeWindow(self->window));
    if (!sdl || windowOf(*e) != SDL_GetWindowID(sdl))
        return;
    // Another dialog's context, or none, may be current when the event arrives.
    ContextScope scope(self->context);
    ImGui_ImplSDL2_ProcessEvent(e);
}

// Does nothing when the native window is gone, and skips the switch when this context is already
// current.
void dlgRenderer::makeCurrent() {
    auto* sdl = static_cast<SDL_Window*>(winGetNativeWindow(window));
    if (sdl && SDL_GL_GetCurrentContext() != glContext)
        SDL_GL_MakeCurrent(sdl, static_cast<SDL_GLContext>(glContext));
}

// Uploads an icon once and then finds it by its address, so pixels changed later under the same
// pointer do not show. The OpenGL context must be current, as frame sees to before drawing.
uint32_t dlgRenderer::iconTexture(const dlgIcon* icon) {
    const auto found = textures.find(icon);
    if (found != textures.end())
        return found->second;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Only one image level is uploaded. The default filter expects smaller levels too, and without
    // this setting the texture would not be usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // This format takes each pixel as one 32-bit number with alpha in the top byte and blue in the
    // lowest, whatever the byte order of the machine.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, icon->width, icon->height, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, icon->argb);
    textures[icon] = id;
    return id;
}

// Draws one frame and, if asked, copies it out. Captured rows run from the bottom up, as OpenGL
// delivers them. The capture, width and height stay untouched when nothing could be drawn.
void dlgRenderer::frame(std::vector<uint32_t>* capture, int32_t* width, int32_t* height) {
    if (!backEnds)
        return;
    makeCurrent();
    ContextScope scope(context);
    // The back ends go first: they supply the font texture, window size and input that
    // ImGui::NewFrame works with.
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    drawControls();
    ImGui::Render();
    int32_t w = 0, h = 0;
    // The size in real pixels, which on a dense display can exceed the window's size.
    winGetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(kFaceColour.x, kFaceColour.y, kFaceColour.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    // Read before the swap, because the back buffer's content is undefined after it.
    if (capture && w > 0 && h > 0) {
        capture->assign(size_t(w) * size_t(h), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, capture->data());
        if (width)
            *width = w;
        if (height)
            *height = h;
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(winGetNativeWindow(window)));
}

// Only queues what the person did. drawControls is walking the dialog's controls at that moment,
// so nothing is changed here.
void dlgRenderer::push(Action::Kind kind, int32_t id, int32_t row, std::string text,
                       dlgUpDown* upDown) {
    Action a;
    a.kind = kind;
    a.id = id;
    // The row picked for Pick and DoubleClick, the key for Key, and 1 or -1 for Spin.
    a.row = row;
    a.text = std::move(text);
    a.upDown = upDown;
    actions.push_back(std::move(a));
}

// Swapping empties the queue, so each action is handed out once.
std::vector<dlgRenderer::Action> dlgRenderer::takeActions() {
    std::vector<Action> taken;
    taken.swap(actions);
    return taken;
}

void dlgRenderer::drawControls() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Cursor positions count from the window's corner but the draw list uses screen coordinates,
    // so group boxes add this origin.
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 lineColour = ImGui::GetColorU32(ImGuiCol_Border);
    const ImU32 faceColour = ImGui::GetColorU32(kFaceColour);
    for (const dlgControlState& c : dialog.getControls()) {
        // Skipped before PushID and BeginDisabled, so there is nothing to undo.
        if (!c.visible)
            continue;
        const float x = float(pixelsX(c.layout.x)), y = float(pixelsY(c.layout.y));
        const float w = float(pixelsX(c.layout.width)), h = float(pixelsY(c.layout.height));
        // Edits and lists show their text as it is; labels hide their mnemonic marks.
        const bool plain = c.layout.kind == dlgKindEdit || c.layout.kind == dlgKindComboBox;
        const std::string label = utf8(plain ? c.text : withoutMnemonics(c.text));
        const int32_t id = c.layout.id;
        // Keeps equal labels and the fixed names such as "##combo" apart between controls with
        // different ids.
        ImGui::PushID(id);
        ImGui::BeginDisabled(!c.enabled);
        ImGui::SetCursorPos(ImVec2(x, y));
        switch (c.layout.kind) {
        case dlgKindStaticText:
            // The wrap position is the right edge, not a width.
            ImGui::PushTextWrapPos(x + w);
            ImGui::TextUnformatted(label.c_str());
            ImGui::PopTextWrapPos();
            break;
        case dlgKindGroupBox: {
            // The frame starts half a line down so that its top line runs through the middle of
            // the caption; the filled rectangle then hides the line behind the text.
            const float half = ImGui::GetFontSize() * 0.5f;
            draw->AddRect(ImVec2(origin.x + x, origin.y + y + half),
                          ImVec2(origin.x + x + w, origin.y + y + h), lineColour);
            const ImVec2 at(origin.x + x + 6.0f, origin.y + y);
            const ImVec2 size = ImGui::CalcTextSize(label.c_str());
            draw->AddRectFilled(ImVec2(at.x - 2.0f, at.y),
                                ImVec2(at.x + size.x + 2.0f, at.y + size.y), faceColour);
            draw->AddText(at, textColour, label.c_str());
            break;
        }
        case dlgKindEdit:
            drawEdit(c, w);
            break;
        case dlgKindPushButton:
        case dlgKindDefPushButton: {
            const bool isDefault = c.layout.kind == dlgKindDefPushButton;
            // A thicker border marks the default button.
            if (isDefault)
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            if (ImGui::Button(label.c_str(), ImVec2(w, h)))
                push(Action::Click, id);
            if (isDefault)
                ImGui::PopStyleVar();
            break;
        }
        case dlgKindCheckBox: {
            // ImGui flips only this copy. The box shows the new state once the dialog has handled
            // the queued click and changed its own.
            bool shown = c.check != 0;
            if (ImGui::Checkbox(label.c_str(), &shown))
                push(Action::Click, id);
            break;
        }
        case dlgKindRadioButton:
            if (ImGui::RadioButton(label.c_str(), c.check != 0))
                push(Action::Click, id);
            break;
        case dlgKindComboBox: {
            ImGui::SetNextItemWidth(w);
            // With no valid selection, -1 for example, the control's own text is shown.
            const std::string preview = c.selection >= 0 && c.selection < int32_t(c.rows.size())
                                            ? utf8(c.rows[c.selection])
                                            : label;
            if (ImGui::BeginCombo("##combo", preview.c_str())) {
                for (int32_t i = 0; i < int32_t(c.rows.size()); ++i) {
                    // Rows with the same text would otherwise share one ImGui id.
                    ImGui::PushID(i);
                    if (ImGui::Selectable(utf8(c.rows[i]).c_str(), i == c.selection))
                        push(Action::Pick, id, i);
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
            break;
        }
        case dlgKindListBox:
            if (ImGui::BeginListBox("##list", ImVec2(w, h))) {
                for (int32_t i = 0; i < int32_t(c.rows.size()); ++i) {
                    ImGui::PushID(i);
                    // Rows of a list without selection are plain text and queue nothing. In the
                    // others the first click queues a Pick and the second a DoubleClick.
                    if (c.layout.style & dlgStyleNoSelect)
                        ImGui::TextUnformatted(utf8(c.rows[i]).c_str());
                    else if (ImGui::Selectable(utf8(c.rows[i]).c_str(), i == c.selection,
                                               ImGuiSelectableFlags_AllowDoubleClick))
                        push(ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)
                                 ? Action::DoubleClick
                                 : Action::Pick,
                             id, i);
                    ImGui::PopID();
                }
                ImGui::EndListBox();
            }
            break;
        case dlgKindPicture:
            // An icon is drawn at its own size, not the size in the layout; a missing or empty one
            // leaves the place blank.
            if (c.icon && c.icon->argb && c.icon->width > 0 && c.icon->height > 0)
                ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(iconTexture(c.icon))),
                             ImVec2(float(c.icon->width), float(c.icon->height)));
            break;
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    drawUpDowns();
    ImGui::End();
}

void dlgRenderer::drawEdit(const dlgControlState& c, float width) {
    // An aligned up-down takes the right end of its buddy.
    const dlgUpDown* u = nullptr;
    for (const auto& each : dialog.getUpDowns())
        if (each->getBuddy() == c.layout.id)
            u = each.get();
    // Must equal the arrow width in drawUpDowns, or the edit and its arrows overlap or leave a
    // gap.
    const float arrows = u ? ImGui::GetFrameHeight() * 0.8f : 0.0f;
    ImGui::SetNextItemWidth(std::max(8.0f, width - arrows));
    // Holds up to 255 bytes of UTF-8 and the terminator. It is refilled from the control in each
    // frame, while ImGui keeps its own copy of an edit being typed in.
    char buffer[256];
    winUtf8FromCp1252(c.text.c_str(), buffer, sizeof buffer);
    const bool readOnly = (c.layout.style & dlgStyleReadOnly) != 0;
    // True on each change, so the queued action carries the whole new text and not just the typed
    // character.
    if (ImGui::InputText("##edit", buffer, sizeof buffer,
                         readOnly ? ImGuiInputTextFlags_ReadOnly : ImGuiInputTextFlags_None))
        push(Action::Type, c.layout.id, -1, dlgCp1252FromUtf8(buffer));
    // This and the focus test below ask about the item drawn last, so no other item may come
    // between them and the edit.
    if (ImGui::IsItemActivated())
        push(Action::Focus, c.layout.id);
    if (ImGui::IsItemFocused()) {
        // A key held down repeats, and each repeat queues another action.
        if (ImGui::IsKeyPressed(ImGuiKey_UpArrow))
            push(Action::Key, c.layout.id, int32_t(dlgKeyUp));
        if (ImGui::IsKeyPressed(ImGuiKey_DownArrow))
            push(Action::Key, c.layout.id, int32_t(dlgKeyDown));
    }
}

void dlgRenderer::drawUpDowns() {
    for (const auto& u : dialog.getUpDowns()) {
        const dlgControlState* buddy = dialog.control(u->getBuddy());
        // Arrows without a buddy, or with a hidden one, are not drawn.
        if (!buddy || !buddy->visible)
            continue;
        // The buddy's right edge; the arrows lie to the left of it, in the space drawEdit left
        // free.
        const float x = float(pixelsX(buddy->layout.x + buddy->layout.width));
        const float y = float(pixelsY(buddy->layout.y));
        const float h = std::max(8.0f, float(pixelsY(buddy->layout.height)));
        const float w = ImGui::GetFrameHeight() * 0.8f;
        // The address serves as the id, so the arrows of two up-downs stay apart even if their ids
        // are equal.
        ImGui::PushID(u.get());
        ImGui::BeginDisabled(!buddy->enabled);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
        ImGui::SetCursorPos(ImVec2(x - w, y));
        // The action carries a bare pointer, so the up-down must still exist when the action is
        // handled.
        if (ImGui::ArrowButtonEx("##up", ImGuiDir_Up, ImVec2(w, h * 0.5f)))
            push(Action::Spin, u->getId(), 1, {}, u.get());
        ImGui::SetCursorPos(ImVec2(x - w, y + h * 0.5f));
        if (ImGui::ArrowButtonEx("##down", ImGuiDir_Down, ImVec2(w, h * 0.5f)))
            push(Action::Spin, u->getId(), -1, {}, u.get());
        ImGui::PopStyleVar();
        ImGui::EndDisabled();
        ImGui::PopID();
    }
}
