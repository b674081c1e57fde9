// Script round trips of the animation tests: a node tree written to a file of the test's folder,
// in the text or the binary form, and node blocks read back from one.
#pragma once

#include "oxkeywords.h"
#include "oxnode.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oxanimtest {

// Writes the node's block and those of its subtree; false when a write failed.
inline bool writeNode(oxCNode* node, const std::string& file, bool binary, oxCScene* scene) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    if (!s.openWrite(file.c_str(), binary))
        return false;
    s.setUserPtr(scene);
    return node->writeScript(&s);
}

// The nodes of every block of the file in order, each made by the factory for its keyword: the
// first linked under the scene, the later ones (the children its writer put after it) under the
// first. ok is false when a block is not a node of these tests or its reader fails.
struct ReadResult {
    std::vector<oxCNode*> nodes;
    bool ok = false;
    oxScriptError error = oxSCRIPTERROR_NONE;
};

inline ReadResult readNodes(const std::string& file, oxCScene& scene,
                            oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL) {
    ReadResult r;
    if (!oxLoadKeywords())
        return r;
    oxCScript s;
    if (!s.openRead(file.c_str(), true))
        return r;
    s.setUserPtr(&scene);
    s.setErrorLevel(level);
    const struct {
        int keyword;
        oxNodeType type;
    } kinds[] = {{oxID_PATH, OX_NODE_TYPE_PATH},     {oxID_MOVIE, OX_NODE_TYPE_MOVIE},
                 {oxID_MORPH, OX_NODE_TYPE_MORPH},   {oxID_PLAYER, OX_NODE_TYPE_PLAYER},
                 {oxID_CAMERA, OX_NODE_TYPE_CAMERA}, {oxID_LIGHT, OX_NODE_TYPE_LIGHT}};
    while (s.readTokenType() == oxTOKEN_SYMBOL) {
        const int keyword = s.readSymbol();
        oxCNode* node = nullptr;
        for (const auto& k : kinds)
            if (k.keyword == keyword)
                node = oxCNode::createNode(k.type);
        if (!node)
            return r;
        if (r.nodes.empty())
            scene.addChild(node);
        else
            r.nodes.front()->addChild(node);
        r.nodes.push_back(node);
        if (!node->readScript(&s)) {
            r.error = s.getError();
            return r;
        }
    }
    r.error = s.getError();
    r.ok = true;
    return r;
}

} // namespace oxanimtest
