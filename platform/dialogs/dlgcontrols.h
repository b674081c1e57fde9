// Handles on the combo and list boxes of a dialog, attached by control id (by
// ddxControl or attach), with the operations the programs call on them. An unattached handle
// answers the empty value and changes nothing.
#pragma once

#include <cstdint>
#include <string>

class dlgDialog;
struct dlgControlState;

class dlgControl {
  public:
    void attach(dlgDialog* dialog, int32_t id);
    int32_t getId() const { return id; }
    dlgDialog* getDialog() const { return dialog; }
    bool isAttached() const;

  protected:
    dlgControlState* state() const;

  private:
    dlgDialog* dialog = nullptr;
    int32_t id = 0;
};

// The rows of a combo or list box: texts (Windows-1252) with a word of data each.
class dlgRowControl : public dlgControl {
  public:
    // The new row's index (its place in byte order in a sorted control), or -1.
    int32_t addString(const char* text);
    void resetContent();
    int32_t getCount() const;
    // The row's text; "" for a row that does not exist.
    std::string getText(int32_t row) const;
    bool setItemData(int32_t row, intptr_t data);
    // The row's data; -1 for a row that does not exist.
    intptr_t getItemData(int32_t row) const;
    // The chosen row or -1. Choosing -1, or a row that does not exist, chooses none.
    int32_t getCurSel() const;
    int32_t setCurSel(int32_t row);
};

class dlgComboBox : public dlgRowControl {
  public:
    // The text shown while no row is chosen (the combo box's edit field).
    void setWindowText(const char* text);
    // The chosen row's text, else the edit text.
    std::string getWindowText() const;
};

class dlgListBox : public dlgRowControl {};
