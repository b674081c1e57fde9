// The one table of the node types that scene scripts name: each entry ties a script keyword to
// a node type, the class that is made for it, how that class reads its block and how it is
// copied. The scene reader, the node factory and the scene's clone all look types up here, so a
// new node type is added with one entry in oxnodetypes.cpp.
#pragma once

#include "oxnode.h"

#include <new>

class oxCScript;

struct oxNodeTypeEntry {
    int keyword;     // the script keyword (oxID_...) that starts the node's block
    oxNodeType type; // getNodeType of what create makes
    oxCNode* (*create)();
    // A copy made by the class's copy constructor; null for a type that is never copied.
    oxCNode* (*clone)(oxCNode& source);
    // Reads the block after the keyword into the new node.
    bool (*read)(oxCNode* node, oxCScript* script);
};

namespace oxnodetypes {

template <class T> oxCNode* create() {
    return new (std::nothrow) T;
}

template <class T> oxCNode* copy(oxCNode& source) {
    return new (std::nothrow) T(static_cast<T&>(source));
}

inline bool readBlock(oxCNode* node, oxCScript* script) {
    return node->readScript(script);
}

// The usual entry: made by the default constructor, copied by the copy constructor, read by
// the class's readScript.
template <class T> constexpr oxNodeTypeEntry entry(int keyword, oxNodeType type) {
    return {keyword, type, &create<T>, &copy<T>, &readBlock};
}

// A type that is read and made but never copied.
template <class T> constexpr oxNodeTypeEntry uncopied(int keyword, oxNodeType type) {
    return {keyword, type, &create<T>, nullptr, &readBlock};
}

// The entry of a script keyword; null for a keyword that names no node type.
const oxNodeTypeEntry* byKeyword(int keyword);
// The first entry of a node type; null when none.
const oxNodeTypeEntry* byType(oxNodeType type);

} // namespace oxnodetypes
