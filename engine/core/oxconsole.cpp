// oxCTextConsole: character grid with cursor and scrolling.
#include "oxconsole.h"

#include <cstring>

// Keeps a grid of characters, stored row by row in one heap array, and a cursor that writing moves
// on. putChar stores at the cursor and calls advance, which wraps at the end of a row and, past
// the last row, clears or scrolls according to the mode. setCursor, home and advance each leave
// the cursor inside the grid, which lets putChar index without a check.
oxCTextConsole::oxCTextConsole(int valueA, int valueB, int columnCount, int rowCount)
    : columns(columnCount < 1 ? 1 : columnCount), rows(rowCount < 1 ? 1 : rowCount), a(valueA),
      b(valueB) {
    chars = new char[size_t(columns) * size_t(rows)];
    clear();
}

oxCTextConsole::~oxCTextConsole() {
    delete[] chars;
}

char oxCTextConsole::getChar(int column, int row) const {
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return 0;
    return chars[size_t(row) * size_t(columns) + size_t(column)];
}

void oxCTextConsole::clear() {
    std::memset(chars, ' ', size_t(columns) * size_t(rows));
}

void oxCTextConsole::home() {
    cursor_column = 0;
    cursor_row = 0;
}

void oxCTextConsole::setCursor(int column, int row) {
    cursor_column = column < 0 ? 0 : (column >= columns ? columns - 1 : column);
    cursor_row = row < 0 ? 0 : (row >= rows ? rows - 1 : row);
}

void oxCTextConsole::setScrollMode(int mode) {
    scroll_mode = mode;
}

void oxCTextConsole::putChar(char c) {
    chars[size_t(cursor_row) * size_t(columns) + size_t(cursor_column)] = c;
    advance();
}

void oxCTextConsole::advance() {
    if (++cursor_column < columns)
        return;
    cursor_column = 0;
    if (++cursor_row < rows)
        return;
    if (scroll_mode == 0) {
        clear();
        home();
    } else {
        // Any mode but 0 scrolls, so that the cursor never leaves the grid.
        scrollUp();
        cursor_row = rows - 1;
    }
}

void oxCTextConsole::scrollUp() {
    const size_t row = size_t(columns);
    // memmove, because source and destination overlap. With a single row it moves 0 bytes and the
    // memset below blanks that row.
    std::memmove(chars, chars + row, row * size_t(rows - 1));
    std::memset(chars + row * size_t(rows - 1), ' ', row);
}

void oxCTextConsole::refresh() {}
