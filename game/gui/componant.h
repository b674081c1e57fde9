// jxComponant: the base of every element of the 2-D interface (buttons, texts, lists, sliders,
// images, and the menus and screens that hold them). It carries its own copy of the layout
// record it was built from, an optional text label, sounds per focus event, the hit test and an
// outlined background. componantTable is the fixed table of 256 componants that a menu owns.
#pragma once

#include "gui/dinfo.h"
#include "gui/textstyle.h"

#include "oxbox.h"
#include "oxcolour.h"
#include "poDynCreate.h"
#include "poPersistence.h"

#include <cstdint>

class jxComponant;

// A componant's text label: its own copy of the text, measured in the style's font, drawn at
// the componant's position less the offsets.
class componantLabel {
  public:
    static constexpr int kMaxText = 63;

    componantLabel(const textStyleParams& params, const objpos& position);
    ~componantLabel();
    componantLabel(const componantLabel&) = delete;
    componantLabel& operator=(const componantLabel&) = delete;

    // Copies the text (cut to 63 characters) and measures it; a null text empties the label.
    void setText(const char* text, int32_t offsetX, int32_t offsetY);
    void setColour(oxCColour argb);
    // At the owner's position (the label's own without one), one layer above; alpha 50 when
    // dimmed, 255 otherwise.
    void draw(int32_t layer, bool dimmed, const jxComponant* owner);

    int32_t width = 0;
    int32_t height = 0;
    textStyle* style = nullptr;
    objpos position;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    char* text = nullptr;
    char buffer[kMaxText + 1] = {};
    bool spare = false;
};

class jxComponant : public poCPersistence {
  public:
    // Kind codes of the concrete widgets.
    enum : int16_t {
        kButton = 1,
        kSlider = 2,
        kImage = 3,
        kMenu = 4,
        kText = 5,
        kProgressBar = 6,
        kTextList = 7,
        kBouncer = 8
    };
    // The state bits.
    enum : uint32_t { kActive = 1, kDisabled = 2 };
    // Events of the sound tables.
    enum : int32_t { kGainedFocusEvent = 1, kLostFocusEvent = 2, kHoverEvent = 4, kEvents = 6 };
    // Focus kinds.
    enum : int32_t { kPointer = 1, kKeyboard = 2 };

    jxComponant(const dInfo& layout, int16_t kind);
    // Only for reading archives: reports otherwise.
    jxComponant();
    jxComponant(const jxComponant&) = delete;
    jxComponant& operator=(const jxComponant&) = delete;

    // The layout record, the kind, the value and the state.
    void serialize(poCArchive& archive, bool loading) override;

    ~jxComponant() override;
    virtual void draw(int32_t layer) = 0;
    virtual void setColour(oxCColour argb);
    virtual void prepareText();
    virtual void lostFocus(int32_t kind, int32_t arg);
    virtual void gainedFocus(int32_t kind, int32_t arg);
    virtual void clickedElsewhere();
    virtual void press(int32_t part);
    virtual void release(int32_t part);
    virtual int32_t getValue();
    virtual void setValue(int32_t value);
    virtual bool hitTest(const objpos& point);
    virtual bool isOn();
    virtual void setPosition(const objpos& position);
    virtual void getPosition(objpos& out);
    virtual void setSize(const objsize& size);
    virtual void drawHover(int32_t layer);
    virtual void drawBackground(int32_t layer);
    virtual void setLocked(bool on);

    // Event 255 with which not 0 sets every entry of both tables; otherwise bit 0 of which sets
    // the pointer entry, bit 1 the keyboard entry. Events outside 0..5 are ignored.
    void setEventSound(int32_t soundId, int32_t event, int32_t which);
    // Plays the event's sound of that kind; false when nothing was played.
    bool playEventSound(int32_t kind, int32_t event, int32_t arg);
    void setBackground(bool on) { backgroundOn = on; }
    void setBackgroundColour(oxCColour colour) { backgroundColour = colour; }
    // Width and height are kept when 0.
    void setBackgroundRect(int32_t offsetX, int32_t offsetY, int32_t width, int32_t height);
    // Replaces the label (the third argument is not read); an empty text leaves it blank.
    void setLabel(const textStyleParams& style, const char* text, int32_t reserved, int32_t offsetX,
                  int32_t offsetY, bool hit);
    componantLabel* getLabel() const { return label; }
    void drawLabel(int32_t layer);
    bool isLocked() const { return locked; }

    bool labelHit = false;
    bool hoverSoundPlayed = false;
    int32_t pointerSounds[kEvents] = {};
    int32_t keyboardSounds[kEvents] = {};
    dInfo* layout = nullptr;
    int16_t slot = 0;
    oxCColour backgroundColour{0xFFFFFFFFu};
    int32_t value = 0;
    bool backgroundOn = false;
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    int32_t backgroundWidth = 0;
    int32_t backgroundHeight = 0;
    bool locked = false;
    dInfo ownLayout;
    bool pointerFocus = false;
    bool keyboardFocus = false;
    bool pressed = false;
    componantLabel* label = nullptr;
    bool shown = true;
    int16_t kind = 0;
    uint32_t state = kActive;
    char hotKey = 0;
    const char* toolTip = nullptr;
};

// While off, no componant plays a sound. On at start.
void setComponantSoundsEnabled(bool on);

class componantTable {
  public:
    static constexpr int kEntries = 256;
    static constexpr int kFull = 0xFFFF;

    componantTable() = default;
    componantTable(const componantTable&) = delete;
    componantTable& operator=(const componantTable&) = delete;

    // Every entry null (nothing deleted).
    void clear();
    // Deletes every componant held.
    void deleteAll();
    // Empties the entry, deleting its componant when destroy is set.
    void remove(int32_t index, bool destroy);
    // Stores it in the lowest free entry, writes the entry into its slot and answers it;
    // kFull, storing nothing, when every entry is taken.
    int32_t insert(jxComponant* componant);
    // The n-th occupied entry in index order; null when there are fewer.
    jxComponant* getNth(int32_t n) const;
    // The entry; null outside the table.
    jxComponant* get(int32_t index) const;

  private:
    jxComponant* entries[kEntries] = {};
};

struct overlayShape;

// The overlay's colour of a shape: the colour word (0x00RRGGBB) and the draw colour's bytes.
void setShapeColour(overlayShape& shape, oxCColour colour);

// The factory of a componant class that cannot be made on its own: its name is known to the
// archives (for the classes derived from it), but nothing is built under it.
class abstractComponantFactory : public poNDynCreate::poCAbstractFactory {
  public:
    abstractComponantFactory(const char* className, const std::type_info& type)
        : poCAbstractFactory(className, type) {}
    poCPersistence* create(const char*) override { return nullptr; }
    size_t size(const char*) override { return 0; }
};

// ---- Used by the sliders, progress bars and list boxes ----
// A texel rectangle of a GUI texture as a box of texture coordinates; without the texture the
// texels are kept as they are (the engine's size of an unknown texture is 1).
oxCBox2d guiTexels(int32_t texture, float x0, float y0, float x1, float y1);
// The current campaign profile's text colour; the front end's blue while there is no profile.
oxCColour profileTextColour();
// ---- End of the sliders, progress bars and list boxes ----
