// jxcDropDownMenu: a text field with a list of lines that drops down below it; choosing a line
// copies it into the field. jxcDropDownMenuCheck closes its list without copying. The field sits
// in the menu from the start, the list only while it is open; the drop-down owns both and takes
// them out of the menu when it goes first (it must not outlive the menu otherwise).
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcEditableTextDropDown;
class jxcMenu;
class jxcTextListDropDown;

class jxcDropDownMenu : public jxComponant {
  public:
    // The field's permissions (letters, digits, space) and length limit.
    static constexpr int32_t kFieldPermissions = 0x07;
    static constexpr int32_t kFieldLength = 50;

    // The list lies 20 below the layout's top, 100 x 80, with the layout's id. A null menu
    // holds nothing (the drop-down then only keeps its state).
    jxcDropDownMenu(const dInfo& layout, const char* text, const char* const* lines, jxcMenu* menu,
                    const textStyleParams& style, bool highlight);
    // Only for reading archives: reports otherwise.
    jxcDropDownMenu();
    ~jxcDropDownMenu() override;

    // The list while open, then the field.
    void draw(int32_t layer) override;
    // Takes the chosen line's text and closes the list.
    virtual void choose(const char* text);
    // Closes the list.
    void close();
    // Opens the list when it is closed, closes it when it is open.
    void toggle();
    bool isOpen() const { return open; }
    jxcEditableTextDropDown* getField() const { return field; }
    jxcTextListDropDown* getList() const { return list; }

    jxcTextListDropDown* list = nullptr;
    bool open = false;
    jxcEditableTextDropDown* field = nullptr;
    jxcMenu* menu = nullptr;

  private:
    // Takes the part out of the menu (not deleting it) when the menu holds it at the entry; false
    // when the menu held it and let it go, which only its deleting does.
    bool takeFromMenu(const jxComponant* part, int16_t& entry);
    // The menu's entries of the field and the list; -1 while the menu does not hold them.
    int16_t fieldEntry = -1;
    int16_t listEntry = -1;
};

class jxcDropDownMenuCheck : public jxcDropDownMenu {
  public:
    jxcDropDownMenuCheck(const dInfo& layout, const char* text, const char* const* lines,
                         jxcMenu* menu, const textStyleParams& style, bool highlight);
    jxcDropDownMenuCheck() = default;

    // Only closes the list.
    void choose(const char* text) override;
};
