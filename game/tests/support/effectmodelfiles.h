// Model files of the effect-model table written into a test's folder: an exploder over a small
// part, a sprite (the range rings) and a plain group, so that the table loads them by name.
#pragma once

#include "oxnode.h"
#include "testutil.h"

#include <cctype>
#include <string>

namespace jxtest {

inline std::string exploderModelScript(const char* root, int fragments) {
    return std::string("scene ( mesh ( name(\"em\") size(3,1) vertex(-1,0,-1,0,0) "
                       "vertex(1,0,-1,1,0) vertex(0,1,1,0,1) face(0,1,2) ) )\n"
                       "exploder ( node ( name(\"") +
           root + "\") parent(\"scene\") ) size(" + std::to_string(fragments) + ") delay(1.0) )\n" +
           "object ( node ( name(\"" + root + "_part\") parent(\"" + root +
           "\") ) part ( mesh(\"em\") ) )\n";
}

inline std::string spriteModelScript(const char* root) {
    return std::string("scene ( )\nsprite ( node ( name(\"") + root +
           "\") parent(\"scene\") ) size(0.5,0.5) centre(0.25,0.25) )\n";
}

inline std::string groupModelScript(const char* root) {
    return std::string("scene ( )\ngroup ( node ( name(\"") + root + "\") parent(\"scene\") ) )\n";
}

// The node's name without the number a model's instance gave it.
inline std::string baseNameOf(const oxCNode* n) {
    if (!n)
        return "(none)";
    std::string name = n->getName().getString();
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}

// The death exploders of buildings (169, 12 fragments) and of the ground (170, 6).
inline void writeDeathExploders() {
    oxtest::writeBytes("exp_buildings.oxs", exploderModelScript("exp_buildings", 12));
    oxtest::writeBytes("exp_ground.oxs", exploderModelScript("exp_ground", 6));
}

} // namespace jxtest
