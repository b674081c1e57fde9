// A scene holding one node of every type the scene reader knows, written as text, read, written
// in the binary form, read again and written as text: both texts are the same and every node
// comes back with its type.
#include "activecontext.h"
#include "animtestutil.h"
#include "morphfixture.h"
#include "oxkeywords.h"
#include "oxmorph.h"
#include "oxmovie.h"
#include "oxnodetypes.h"
#include "oxpath.h"
#include "oxplayer.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

bool writeScene(oxCScene& scene, const char* file, bool binary) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    return s.openWrite(file, binary) && scene.writeScript(&s);
}

bool readScene(oxCScene& scene, const char* file) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    return s.openRead(file, true) && scene.readScript(&s);
}

std::string nameOf(int type) {
    return "node" + std::to_string(type);
}

// Gives the animated types values away from their defaults.
void dress(oxCNode* node, oxCScene& scene) {
    switch (node->getNodeType()) {
    case OX_NODE_TYPE_PATH: {
        auto* path = static_cast<oxCPath*>(node);
        for (int i = 0; i < 2; ++i) {
            path->insertWaypoint(i);
            path->setWaypointPosition(i, oxCVector3d(float(i), 2.0f, 3.0f * float(i)));
            path->setWaypointRelativeTime(i, float(i));
        }
        path->setFlag(OX_PATH_SPLINE);
        break;
    }
    case OX_NODE_TYPE_MOVIE: {
        auto* movie = static_cast<oxCMovie*>(node);
        movie->insertFrame(1, nullptr);
        movie->insertFrame(2, nullptr);
        movie->getFrame(2)->setTranslation(oxCVector3d(8, 1, 0));
        movie->updateTweening();
        movie->addSound("wind.wav");
        break;
    }
    case OX_NODE_TYPE_PLAYER:
        static_cast<oxCPlayer*>(node)->setMovementMode(OX_PLAYER_FREE);
        break;
    default:
        break;
    }
    (void)scene;
}

using oxanimtest::AnimTest;

// A node of the type, dressed and named after it, or null when the factory makes none.
oxCNode* makeNode(int type, oxCScene& scene) {
    oxCNode* node = nullptr;
    if (type == OX_NODE_TYPE_MORPH) {
        node = oxanimtest::readMorph(scene, oxanimtest::fullMorphBlock("\tsequence(1)\n"));
        if (node)
            node->unlink();
    } else {
        node = oxCNode::createNode(oxNodeType(type));
    }
    if (!node)
        return nullptr;
    node->rename(oxCName(nameOf(type).c_str()));
    dress(node, scene);
    return node;
}

// Text, binary, text: "" when both texts agree, else what went wrong.
std::string roundTrip(oxCScene& scene) {
    if (!writeScene(scene, "first.oxs", false))
        return "the text was not written";
    oxCScene fromText;
    if (!readScene(fromText, "first.oxs"))
        return "the text was not read:\n" + oxtest::readBytes("first.oxs");
    if (!writeScene(fromText, "second.oxb", true))
        return "the binary form was not written";
    oxCScene fromBinary;
    if (!readScene(fromBinary, "second.oxb"))
        return "the binary form was not read";
    if (!writeScene(fromBinary, "third.oxs", false))
        return "the second text was not written";
    const std::string first = oxtest::readBytes("first.oxs");
    const std::string third = oxtest::readBytes("third.oxs");
    return first == third ? "" : "the texts differ:\n" + first + "\n----\n" + third;
}

TEST_F(AnimTest, EveryNodeTypeRoundTripsThroughTextAndBinary) {
    oxtest::ActiveContext active;
    ASSERT_NE(active.get(), nullptr);
    // The types the factory leaves null: the unused numbers 2, 14, 16 and 19, and any other.
    for (int unused : {2, 14, 16, 19, int(OX_NODE_TYPE_ANY), -1, 99}) {
        std::unique_ptr<oxCNode> none(oxCNode::createNode(oxNodeType(unused)));
        EXPECT_EQ(none, nullptr) << unused;
    }

    // Each type alone, so that a failure names its type. Only the types the scene reader knows
    // (those of the node type table) can come back from a script.
    std::vector<int> made;
    for (int type = 0; type < OX_NODE_TYPE_ANY; ++type) {
        if (type == OX_NODE_TYPE_SCENE || !oxnodetypes::byType(oxNodeType(type)))
            continue;
        oxCScene alone;
        oxanimtest::addMorphResources(alone);
        oxCNode* node = makeNode(type, alone);
        if (!node)
            continue;
        EXPECT_EQ(node->getNodeType(), type);
        alone.addChild(node);
        made.push_back(type);
        EXPECT_EQ(roundTrip(alone), "") << "type " << type;
    }
    for (int animated : {7, 8, 21, 34})
        EXPECT_NE(std::find(made.begin(), made.end(), animated), made.end()) << animated;

    // All of them in one scene.
    oxCScene scene;
    oxanimtest::addMorphResources(scene);
    for (int type : made)
        scene.addChild(makeNode(type, scene));
    ASSERT_EQ(roundTrip(scene), "");
    oxCScene fromBinary;
    ASSERT_TRUE(readScene(fromBinary, "second.oxb"));
    for (int type : made) {
        oxCNode* node = fromBinary.findNode(oxCName(nameOf(type).c_str()));
        ASSERT_NE(node, nullptr) << type;
        EXPECT_EQ(node->getNodeType(), type);
    }
    auto* path = static_cast<oxCPath*>(fromBinary.findNode(oxCName(nameOf(7).c_str())));
    EXPECT_EQ(path->getNumWaypoints(), 2);
    auto* movie = static_cast<oxCMovie*>(fromBinary.findNode(oxCName(nameOf(34).c_str())));
    EXPECT_EQ(movie->getNumFrames(), 3);
    EXPECT_EQ(movie->getSoundtrackSize(), 1);
    auto* morph = static_cast<oxCMorph*>(fromBinary.findNode(oxCName(nameOf(21).c_str())));
    EXPECT_NE(morph->getKeyframeList(2), nullptr);
    EXPECT_EQ(morph->getCurrentSequence(), 1);
}

} // namespace
