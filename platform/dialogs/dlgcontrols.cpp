// Combo and list box handles.
#include "dlgcontrols.h"

#include "dlgdialog.h"

#include <cstddef>

// Keeps only the pointer and the id; the dialog is not owned and must outlive the use of this
// handle.
void dlgControl::attach(dlgDialog* owner, int32_t controlId) {
    dialog = owner;
    id = controlId;
}

bool dlgControl::isAttached() const {
    return state() != nullptr;
}

// Looked up afresh on every call, so no handle holds on to a control's state between calls.
dlgControlState* dlgControl::state() const {
    return dialog ? dialog->control(id) : nullptr;
}

int32_t dlgRowControl::addString(const char* text) {
    dlgControlState* c = state();
    if (!c)
        return -1;
    const std::string row = text ? text : "";
    size_t at = c->rows.size();
    // Walks back from the end past greater rows only, so equal texts keep their order of
    // insertion: "b" added to a, b, c lands at index 2.
    if (c->layout.style & dlgStyleSort)
        while (at > 0 && row < c->rows[at - 1])
            --at;
    c->rows.insert(c->rows.begin() + std::ptrdiff_t(at), row);
    // Rows and their data are parallel arrays and must grow at the same index.
    c->rowData.insert(c->rowData.begin() + std::ptrdiff_t(at), 0);
    // Keeps the same row selected when one is inserted at or before it; a selection of -1 is never
    // moved.
    if (c->selection >= int32_t(at))
        ++c->selection;
    return int32_t(at);
}

void dlgRowControl::resetContent() {
    if (dlgControlState* c = state()) {
        c->rows.clear();
        c->rowData.clear();
        c->selection = -1;
    }
}

int32_t dlgRowControl::getCount() const {
    const dlgControlState* c = state();
    return c ? int32_t(c->rows.size()) : 0;
}

std::string dlgRowControl::getText(int32_t row) const {
    const dlgControlState* c = state();
    if (!c || row < 0 || row >= int32_t(c->rows.size()))
        return {};
    return c->rows[size_t(row)];
}

bool dlgRowControl::setItemData(int32_t row, intptr_t data) {
    dlgControlState* c = state();
    if (!c || row < 0 || row >= int32_t(c->rowData.size()))
        return false;
    c->rowData[size_t(row)] = data;
    return true;
}

// A result of -1 can mean a bad row or a stored -1.
intptr_t dlgRowControl::getItemData(int32_t row) const {
    const dlgControlState* c = state();
    if (!c || row < 0 || row >= int32_t(c->rowData.size()))
        return -1;
    return c->rowData[size_t(row)];
}

int32_t dlgRowControl::getCurSel() const {
    const dlgControlState* c = state();
    return c ? c->selection : -1;
}

int32_t dlgRowControl::setCurSel(int32_t row) {
    dlgControlState* c = state();
    if (!c)
        return -1;
    // An index out of range clears the selection.
    c->selection = (row >= 0 && row < int32_t(c->rows.size())) ? row : -1;
    return c->selection;
}

void dlgComboBox::setWindowText(const char* text) {
    if (dlgControlState* c = state())
        c->text = text ? text : "";
}

std::string dlgComboBox::getWindowText() const {
    const dlgControlState* c = state();
    if (!c)
        return {};
    // A selected row hides the text stored by setWindowText, which shows again once nothing is
    // selected.
    if (c->selection >= 0 && c->selection < int32_t(c->rows.size()))
        return c->rows[size_t(c->selection)];
    return c->text;
}
