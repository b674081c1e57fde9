// jxcDropDownMenu: a text field with a list of lines that drops down below it; choosing a line
// copies it into the field. Declared here as far as its list uses it; its code comes with the
// editable texts.
#pragma once

#include "gui/componant.h"

class jxcMenu;

class jxcDropDownMenu : public jxComponant {
  public:
    // ---- Used by the text lists ----
    jxcDropDownMenu(const dInfo& layout, const char* text, const char* const* lines, jxcMenu* menu,
                    const textStyleParams& style, bool highlight);
    void draw(int32_t layer) override;
    // Takes the chosen line's text and closes the list.
    virtual void choose(const char* text);
    // Closes the list.
    void close();
    // ---- End of the text lists ----
};
