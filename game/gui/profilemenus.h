// The campaign profile screens: resumeMenu (dialog 30) lists the profiles with each one's level
// reached and missions played, chooses one as the current profile, deletes one after a question
// or leads to newPlayerMenu (dialog 31), where a name is typed and a profile is made.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>
#include <vector>

class jxcEditableText;
class jxcScrollableTextList;
class jxcText;

class resumeMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 30;
    enum : uint16_t {
        kNameList = 26,
        kNewButton = 1000,
        kDeleteButton = 36898,
        kOkButton = 36875,
        // No widget carries it: its release (Escape) asks whether to quit.
        kQuitEntry = 36899,
    };

    explicit resumeMenu(const dInfo& layout);
    ~resumeMenu() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The value texts and the buttons after the name list's selection; with no profile listed
    // the list shows the two lines of advice.
    void refreshDetails();

    jxcScrollableTextList* getList() const { return list; }
    // Level reached, missions played.
    jxcText* getValueText(int i) const { return i == 0 || i == 1 ? values[i] : nullptr; }
    // The listed profile of the selected line; -1 when none.
    int32_t selectedProfile() const;

  private:
    // The profiles listed again and the name list made anew in its place.
    void buildList();
    int32_t choose(jxComponant* button);
    void removeSelected(jxComponant* button);
    int32_t askToQuit();

    std::vector<const char*> names;
    const char* adviceLines[3] = {};
    bool showingAdvice = false;
    jxcScrollableTextList* list = nullptr;
    jxcText* values[2] = {};
    jxComponant* deleteButton = nullptr;
    jxComponant* okButton = nullptr;
};

class newPlayerMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 31;

    explicit newPlayerMenu(const dInfo& layout);
    ~newPlayerMenu() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    jxcEditableText* getField() const { return field; }

  private:
    // Makes the profile of the typed name (asking first when one of that name exists); false
    // when the player declined or the name cannot be used.
    bool makeProfile();

    jxcEditableText* field = nullptr;
};
