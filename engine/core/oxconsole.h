// oxCTextConsole: a grid of characters with a cursor that either scrolls up or starts again at
// the top when it runs off the last row. A diagnostic facility that nothing creates yet.
#pragma once

class oxCTextConsole {
  public:
    // a and b are kept without use. Sizes below 1 become 1.
    oxCTextConsole(int valueA, int valueB, int columnCount, int rowCount);
    virtual ~oxCTextConsole();
    oxCTextConsole(const oxCTextConsole&) = delete;
    oxCTextConsole& operator=(const oxCTextConsole&) = delete;

    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    int getCursorColumn() const { return cursor_column; }
    int getCursorRow() const { return cursor_row; }
    int getScrollMode() const { return scroll_mode; }
    // The character at (column, row), or 0 outside the grid.
    char getChar(int column, int row) const;

    void clear();
    void home();
    // Out-of-grid positions are clamped into the grid.
    void setCursor(int column, int row);
    // 0: clear and start again at the top; 1 (or any other value): scroll up one line.
    void setScrollMode(int mode);
    void putChar(char c);
    void advance();
    void scrollUp();
    // Kept for the interface; does nothing.
    void refresh();

  private:
    int columns;
    int rows;
    char* chars;
    int cursor_column = 0;
    int cursor_row = 0;
    int scroll_mode = 1;
    [[maybe_unused]] int a;
    [[maybe_unused]] int b;
};
