// The fixture of the effect nodes' drawing tests and the block round trip.
#include "effectcontext.h"

#include "oxkeywords.h"
#include "oxscript.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace oxanimtest {

// Gives each test a recording render context, renders single nodes into it and sends a node's
// block through a script file. SetUp empties the log last, after opening the window and choosing
// the viewport, so a test's log starts with its own drawing. roundTrip writes with one scene as
// the script's user pointer and reads with the other, and the node it answers hangs in a tree.
void EffectContextTest::SetUp() {
    AnimTest::SetUp();
    active = std::make_unique<oxtest::ActiveContext>();
    rc = active->get();
    ASSERT_NE(rc, nullptr) << "the test driver module did not load";
    rc->open(nullptr, 640, 480, 3, true, 640, 480);
    viewport = static_cast<oxtest::RecordingViewport*>(rc->createViewport("camera"));
    rc->selectWindow(nullptr);
    rc->selectViewport(viewport);
    rc->setClipping(1, 255);
    rc->log().clear();
}

void EffectContextTest::TearDown() {
    active.reset();
    AnimTest::TearDown();
}

void EffectContextTest::draw(oxCNode* node) {
    rc->pushState(3);
    node->render(rc);
    rc->popState();
}

oxCNode* roundTrip(oxCNode* node, oxCScene& from, oxCScene& into, bool binary) {
    {
        EXPECT_TRUE(oxLoadKeywords());
        oxCScript s;
        EXPECT_TRUE(s.openWrite("node.oxs", binary));
        s.setUserPtr(&from);
        EXPECT_TRUE(node->writeScript(&s));
    }
    // The writing script ended with the block above and unloaded the shared keyword table, so it
    // is loaded again.
    EXPECT_TRUE(oxLoadKeywords());
    oxCScript s;
    if (!s.openRead("node.oxs", true)) {
        ADD_FAILURE() << "node.oxs was not written";
        return nullptr;
    }
    s.setUserPtr(&into);
    if (s.readTokenType() != oxTOKEN_SYMBOL) {
        ADD_FAILURE() << "no keyword";
        return nullptr;
    }
    oxCNode* read = oxCNode::createNode(node->getNodeType());
    if (!read) {
        ADD_FAILURE() << "createNode made no node of type " << node->getNodeType();
        return nullptr;
    }
    const bool ok = read->readScript(&s);
    // The node is linked even when reading failed, so it has a parent on both paths.
    if (!read->getParent())
        into.addChild(read);
    if (!ok) {
        ADD_FAILURE() << "reading failed:\n" << oxtest::readBytes("node.oxs");
        return nullptr;
    }
    return read;
}

} // namespace oxanimtest
