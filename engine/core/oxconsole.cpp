// oxCTextConsole: character grid with cursor and scrolling.
#include "oxconsole.h"

#include <cstring>

oxCTextConsole::oxCTextConsole(int a, int b, int columns, int rows)
    : columns_(columns < 1 ? 1 : columns), rows_(rows < 1 ? 1 : rows), a_(a), b_(b) {
    chars_ = new char[size_t(columns_) * size_t(rows_)];
    clear();
}

oxCTextConsole::~oxCTextConsole() { delete[] chars_; }

char oxCTextConsole::getChar(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return 0;
    return chars_[size_t(row) * size_t(columns_) + size_t(column)];
}

void oxCTextConsole::clear() { std::memset(chars_, ' ', size_t(columns_) * size_t(rows_)); }

void oxCTextConsole::home() {
    cursorColumn_ = 0;
    cursorRow_ = 0;
}

void oxCTextConsole::setCursor(int column, int row) {
    cursorColumn_ = column < 0 ? 0 : (column >= columns_ ? columns_ - 1 : column);
    cursorRow_ = row < 0 ? 0 : (row >= rows_ ? rows_ - 1 : row);
}

void oxCTextConsole::setScrollMode(int mode) { scrollMode_ = mode; }

void oxCTextConsole::putChar(char c) {
    chars_[size_t(cursorRow_) * size_t(columns_) + size_t(cursorColumn_)] = c;
    advance();
}

void oxCTextConsole::advance() {
    if (++cursorColumn_ < columns_)
        return;
    cursorColumn_ = 0;
    if (++cursorRow_ < rows_)
        return;
    if (scrollMode_ == 0) {
        clear();
        home();
    } else {
        // Any mode but 0 scrolls, so that the cursor never leaves the grid.
        scrollUp();
        cursorRow_ = rows_ - 1;
    }
}

void oxCTextConsole::scrollUp() {
    const size_t row = size_t(columns_);
    std::memmove(chars_, chars_ + row, row * size_t(rows_ - 1));
    std::memset(chars_ + row * size_t(rows_ - 1), ' ', row);
}

void oxCTextConsole::refresh() {}
