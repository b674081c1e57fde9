/*
 * Shows a song's entries as a tree and edits its structure through the selected row. The tree
 * holds no structure of its own: buildTree derives the rows from the flags in the song's entries,
 * and the editing methods change those flags and build it again. Rows sit in one flat list whose
 * index is the handle, so a rebuild invalidates handles and item pointers. buildTree therefore
 * finds the selection again by kind and entry.
 */
#include "audio/song/songtree.h"

#include "audio/song/songfile.h"

#include <cstdio>

#include "oxlockstep.h"

// The handle is the row's index at the time of adding and replaces whatever handle the caller's
// item had. Levels outside 0 to 4 are clamped, and null text becomes empty.
int32_t treeView::insertItem(const char* text, int32_t level, const songTreeItem& item) {
    Row row;
    row.text = text ? text : "";
    row.level = level < 0 ? 0 : level > 4 ? 4 : level;
    row.item = item;
    row.item.handle = int32_t(items.size());
    items.push_back(row);
    return row.item.handle;
}

void treeView::deleteAll() {
    items.clear();
    // An old handle would point at an unrelated row once the list is filled again.
    selected = -1;
}

void treeView::expandAll() {
    for (Row& row : items)
        row.expanded = true;
}

// The pointer leads into the row list, so insertItem and deleteAll may leave it dangling; copy
// what is needed before calling them.
const songTreeItem* treeView::selectedItem() const {
    return selected >= 0 && selected < int32_t(items.size()) ? &items[size_t(selected)].item
                                                             : nullptr;
}

// A handle outside the list clears the selection.
void treeView::select(int32_t handle) {
    selected = handle >= 0 && handle < int32_t(items.size()) ? handle : -1;
}

void songFile::buildTree() {
    if (!tree)
        return;
    // The selection stays on its item, found again by kind and entry.
    const songTreeItem* was = tree->selectedItem();
    // Copied now because deleteAll destroys the row that `was` points to.
    const songTreeKind keptKind = was ? was->kind : kTreeSong;
    // No row has entry -2 (the song's row has -1), so without a selection nothing is selected
    // afterwards.
    const int32_t keptEntry = was ? was->entry : -2;
    tree->deleteAll();
    songTreeItem root;
    tree->insertItem(name.c_str(), 0, root);
    // Both start true so that the first entry opens a condition and a part. For three patterns
    // where the second ends a condition, the rows are the song, Condition 1, Part 1, Patterns 1
    // and 2, then Condition 2, Part 1, Pattern 1.
    bool newCondition = true, newPart = true;
    songPosition at;
    for (int32_t i = 0; i < entryCount(); ++i) {
        const songEntry& e = entries[size_t(i)];
        char text[64];
        if (newCondition) {
            // The text counts from 1, while the item keeps the position from 0.
            std::snprintf(text, sizeof text, "Condition %d", int(at.condition + 1));
            tree->insertItem(text, 1, {-1, kTreeCondition, at.condition, -1, -1, i});
        }
        if (newPart) {
            std::snprintf(text, sizeof text, "Part %d", int(at.part + 1));
            tree->insertItem(text, 2, {-1, kTreePart, at.condition, at.part, -1, i});
        }
        std::snprintf(text, sizeof text, "Pattern %d, %s", int(at.pattern + 1),
                      (e.flags & kSongCycle) ? "Cycle" : "No cycle");
        tree->insertItem(text, 3, {-1, kTreePattern, at.condition, at.part, at.pattern, i});
        // An end flag belongs to the last pattern of its group, so it takes effect at the next
        // entry. A condition's end opens a new part too.
        newCondition = (e.flags & kSongConditionEnd) != 0;
        newPart = (e.flags & (kSongPartEnd | kSongConditionEnd)) != 0;
        if (newCondition)
            at = {at.condition + 1, 0, 0};
        else if (newPart)
            at = {at.condition, at.part + 1, 0};
        else
            ++at.pattern;
    }
    tree->expandAll();
    for (const treeView::Row& row : tree->rows())
        if (row.item.kind == keptKind && row.item.entry == keptEntry) {
            tree->select(row.item.handle);
            break;
        }
}

// The first negative argument decides the kind: a negative part selects the condition, a negative
// pattern the part. When nothing matches, the selection stays as it was.
bool songFile::selectItem(int32_t condition, int32_t part, int32_t pattern) {
    if (!tree)
        return false;
    const songTreeKind kind = part < 0 ? kTreeCondition : pattern < 0 ? kTreePart : kTreePattern;
    for (const treeView::Row& row : tree->rows()) {
        const songTreeItem& it = row.item;
        if (it.kind == kind && it.condition == condition &&
            (kind == kTreeCondition || it.part == part) &&
            (kind != kTreePattern || it.pattern == pattern)) {
            tree->select(it.handle);
            return true;
        }
    }
    return false;
}

namespace {

// The selected item of a kind, or null.
const songTreeItem* selectedOf(const treeView* tree, songTreeKind kind) {
    const songTreeItem* it = tree ? tree->selectedItem() : nullptr;
    return it && it->kind == kind ? it : nullptr;
}

} // namespace

// Works on a selected pattern and does nothing otherwise. Both flags are set because a condition's
// end must also end its part; load refuses a song where it does not.
void songFile::markConditionEnd() {
    if (const songTreeItem* it = selectedOf(tree, kTreePattern)) {
        entries[size_t(it->entry)].flags |= kSongConditionEnd | kSongPartEnd;
        countConditions();
        buildTree();
    }
}

void songFile::markPartEnd() {
    if (const songTreeItem* it = selectedOf(tree, kTreePattern)) {
        entries[size_t(it->entry)].flags |= kSongPartEnd;
        // The number of conditions is unchanged, so they are not counted again.
        buildTree();
    }
}

// Joins the selected condition to the one before. The end flags sit on the entry before its first
// pattern, so entry 0 has nothing to clear. As the part end goes too, the two parts that meet
// there become one.
void songFile::clearConditionEnd() {
    const songTreeItem* it = selectedOf(tree, kTreeCondition);
    if (it && it->entry > 0) {
        entries[size_t(it->entry - 1)].flags &= uint8_t(~(kSongConditionEnd | kSongPartEnd));
        countConditions();
        buildTree();
    }
}

// Joins the selected part to the one before it in the same condition.
void songFile::clearPartEnd() {
    const songTreeItem* it = selectedOf(tree, kTreePart);
    // The first part of a condition has no part end before it that is not a condition's end.
    if (it && it->entry > 0 && !(entries[size_t(it->entry - 1)].flags & kSongConditionEnd)) {
        entries[size_t(it->entry - 1)].flags &= uint8_t(~kSongPartEnd);
        buildTree();
    }
}

// Mode 0 clears the flag, 1 sets it and other values flip it. The rebuild is needed because the
// pattern's text shows the state.
void songFile::setCycle(int mode) {
    const songTreeItem* it = selectedOf(tree, kTreePattern);
    if (!it)
        return;
    uint8_t& flags = entries[size_t(it->entry)].flags;
    if (mode == 0)
        flags &= uint8_t(~kSongCycle);
    else if (mode == 1)
        flags |= kSongCycle;
    else
        flags ^= kSongCycle;
    buildTree();
}

// The conditions an arrangement makes at most.
constexpr int kArrangedConditions = 7;

// Gives the first condition `a` parts of `b` patterns, and later ones `c` parts of `d`. With 1, 2,
// 2, 1 and six entries the conditions are entries 0-1, 2-3 and 4-5. An empty song or an argument
// below 1 changes nothing.
void songFile::arrange(int a, int b, int c, int d) {
    if (entries.empty() || a < 1 || b < 1 || c < 1 || d < 1)
        return;
    for (songEntry& e : entries)
        e.flags &= uint8_t(~(kSongPartEnd | kSongConditionEnd | kSongCycle | kSongLastEntry));
    int condition = 0, partsDone = 0, patternsDone = 0;
    for (songEntry& e : entries) {
        // patternsDone is 0 just at the start of a part, so the first pattern of every part after
        // the first condition cycles.
        if (condition > 0 && patternsDone == 0)
            e.flags |= kSongCycle;
        const int partLength = condition == 0 ? b : d;
        const int conditionLength = condition == 0 ? a : c;
        if (++patternsDone < partLength)
            continue;
        e.flags |= kSongPartEnd;
        patternsDone = 0;
        // In the seventh condition parts still end but the condition does not, so it takes the
        // remaining entries.
        if (++partsDone < conditionLength || condition >= kArrangedConditions - 1)
            continue;
        e.flags |= kSongConditionEnd;
        partsDone = 0;
        ++condition;
    }
    // The entries may run out in the middle of a part; the last one closes whatever is open.
    entries.back().flags |= kSongPartEnd | kSongConditionEnd | kSongLastEntry;
    countConditions();
    buildTree();
}
