// The song's tree for the author: the song, its conditions, parts and patterns, one item each,
// kept in memory (the window that would show it is not part of the program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum songTreeKind : int32_t { kTreeSong = 0, kTreeCondition = 1, kTreePart = 2, kTreePattern = 3 };

struct songTreeItem {
    int32_t handle = -1; // the view's item
    songTreeKind kind = kTreeSong;
    int32_t condition = -1;
    int32_t part = -1;
    int32_t pattern = -1;
    int32_t entry = -1; // the pattern's entry; for a condition or part, its first pattern's
};

class treeView {
  public:
    struct Row {
        std::string text;
        int32_t level = 0;
        songTreeItem item;
        bool expanded = false;
    };

    // Appends a row at level 0..4 under the last row of the level above; its handle.
    int32_t insertItem(const char* text, int32_t level, const songTreeItem& item);
    void deleteAll();
    void expandAll();
    // The selected row's item, null when none is selected.
    const songTreeItem* selectedItem() const;
    void select(int32_t handle);

    const std::vector<Row>& rows() const { return items; }

  private:
    std::vector<Row> items;
    int32_t selected = -1;
};
