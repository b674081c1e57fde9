// What the presentation, player, battalion and computer-player actions share: a parameter text
// held as the event model keeps it (or owned, once read from an archive), the world point and
// the territory of an area code, the camera step onto an area, and message-log lines that show
// level text literally.
#pragma once

#include "dString.h"
#include "eaGameAction.h"

#include <cstdint>
#include <memory>

class missionParams;
class objpos;
class poCArchive;
class territory;
class terrFlag;

// A parameter text: the model's own string object while the model reads the level; an action
// read from an archive owns a new one made from the archived text.
class heldText {
  public:
    heldText() = default;
    explicit heldText(const dCString* model) : model(model) {}
    ~heldText();
    heldText(heldText&&) noexcept;
    heldText& operator=(heldText&&) noexcept;
    // The text; "" for none.
    const char* get() const;
    bool empty() const { return *get() == '\0'; }
    // A 32-bit length that counts the terminator (0 for no text), then the bytes.
    void serialize(poCArchive& archive, bool loading);

  private:
    const dCString* model = nullptr;
    std::unique_ptr<dCString> own;
};

// The shape of every action of these families: the base part first, then each field.
class eaCScriptAction : public eaCGameAction {
  public:
    short version() const override { return 0; }

  protected:
    eaCScriptAction();
    explicit eaCScriptAction(bool) {}
    bool serializeBase(poCArchive& archive, bool loading);
};

#define JX_SCRIPT_ACTION_HEAD(Name)                                                                \
  public:                                                                                          \
    Name() = default;                                                                              \
    explicit Name(missionParams& params);                                                          \
    void serialize(poCArchive& archive, bool loading) override;                                    \
    bool perform(eaCActionQueue* queue, unsigned player) override;

namespace scriptarea {
constexpr uint32_t kZone = 0x10000000u;
constexpr uint32_t kPosition = 0x40000000u;
constexpr uint32_t kTerritory = 0x80000000u;

bool isZone(int32_t area);
bool isPosition(int32_t area);
bool isTerritory(int32_t area);
// The territory of a territory code (bit 31, index in the low 28 bits) that exists; null for
// any other code.
territory* territoryOf(int32_t area);
// The territory table's entry at an index 0..255; null outside or for an empty entry.
territory* territoryAt(int32_t index);
// The flag of a territory code's territory; null when there is none.
terrFlag* flagOf(int32_t area);
// An existing area zone's centre with the terrain height, or an existing position zone's (x, 0,
// z); false for anything else.
bool zoneOrPositionPoint(int32_t area, objpos& out);
// The player camera of the local view centred on the area: a zone's centre, a position zone's
// point at height 0, a territory's flag; nothing for area 0 or an area that names nothing.
void centreCameraOnArea(int32_t area);
} // namespace scriptarea

// A line of the message log that shows the text as it is (a '%' is never a code), cut to at
// most maxLength characters.
void postLiteralLine(const char* text, size_t maxLength);
// A centred screen text held durationMs, shown as it is, cut to maxLength characters.
void postLiteralPanelText(const char* text, size_t maxLength, int durationMs);
// The text of the level's event message with exactly that id; null when none.
const char* eventMessageText(const char* id);
