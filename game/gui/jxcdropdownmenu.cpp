// The drop-down menus: the field that opens and closes the list, the list that joins and leaves
// the menu, and the chosen line copied into the field.
#include "gui/jxcdropdownmenu.h"

#include "gui/jxceditabletext.h"
#include "gui/jxcmenu.h"
#include "gui/jxctextlist.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<jxcDropDownMenu> dropDownMenuFactory("jxcDropDownMenu");
poNDynCreate::factory<jxcDropDownMenuCheck> dropDownMenuCheckFactory("jxcDropDownMenuCheck");

// The list's place below the field's top, and its box.
constexpr float kListDrop = 20.0f;
constexpr float kListWidth = 100.0f;
constexpr float kListHeight = 80.0f;

} // namespace

// ---- jxcDropDownMenu ----

jxcDropDownMenu::jxcDropDownMenu(const dInfo& source, const char* text, const char* const* lines,
                                 jxcMenu* menu, const textStyleParams& style, bool highlight)
    : jxComponant(source, kText), menu(menu) {
    field = new jxcEditableTextDropDown(source, text, this, style, kFieldPermissions, kFieldLength);
    const dInfo listLayout(source.position.x, source.position.z + kListDrop, kListWidth,
                           kListHeight, source.componantId, 1, 0);
    list = new jxcTextListDropDown(listLayout, lines, this, style, highlight);
    if (menu)
        fieldEntry = menu->add(field);
}

jxcDropDownMenu::jxcDropDownMenu() = default;

jxcDropDownMenu::~jxcDropDownMenu() {
    // When the menu is being deleted it may have deleted either part before this one.
    if (takeFromMenu(field, fieldEntry))
        delete field;
    if (takeFromMenu(list, listEntry))
        delete list;
}

bool jxcDropDownMenu::takeFromMenu(const jxComponant* part, int16_t& entry) {
    if (entry < 0 || !menu)
        return true;
    const bool held = menu->componants.get(entry) == part;
    if (held)
        menu->del(int32_t(entry), false);
    entry = -1;
    return held;
}

void jxcDropDownMenu::draw(int32_t layer) {
    if (open && list)
        list->draw(layer);
    if (field)
        field->draw(layer);
}

void jxcDropDownMenu::toggle() {
    if (open) {
        close();
        return;
    }
    open = true;
    if (menu && list)
        listEntry = menu->add(list);
}

void jxcDropDownMenu::close() {
    open = false;
    if (!takeFromMenu(list, listEntry))
        list = nullptr;
}

void jxcDropDownMenu::choose(const char* text) {
    if (field)
        field->setText(text);
    close();
}

// ---- jxcDropDownMenuCheck ----

jxcDropDownMenuCheck::jxcDropDownMenuCheck(const dInfo& layout, const char* text,
                                           const char* const* lines, jxcMenu* menu,
                                           const textStyleParams& style, bool highlight)
    : jxcDropDownMenu(layout, text, lines, menu, style, highlight) {}

void jxcDropDownMenuCheck::choose(const char*) {
    close();
}
