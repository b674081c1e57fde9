// Script helpers of the animated node types' tests.
#include "animnodetest.h"

#include "oxkeywords.h"

namespace oxanimtest {

// Writes one node's block to a script file and reads it back through the node factory. The round
// trip chains both helpers, text to binary to text, building each stage from the node the previous
// one read. Any failing step ends the work with false or null.
bool ScriptTest::writeNode(oxCNode* node, const char* file, bool binary, oxCScene* scene) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    if (!s.openWrite(file, binary))
        return false;
    s.setUserPtr(scene);
    return node->writeScript(&s);
}

// The error is filled only once the node's own reader has run; earlier failures leave it
// untouched.
std::unique_ptr<oxCNode> ScriptTest::readNode(const char* file, oxNodeType type, int keyword,
                                              oxCScene* scene, oxScriptError* error) {
    if (!oxLoadKeywords())
        return nullptr;
    oxCScript s;
    if (!s.openRead(file, true))
        return nullptr;
    s.setUserPtr(scene);
    // This consumes the keyword, so the node's reader starts just after it.
    if (s.readTokenType() != oxTOKEN_SYMBOL || s.readSymbol() != keyword)
        return nullptr;
    std::unique_ptr<oxCNode> node(oxCNode::createNode(type));
    if (!node)
        return nullptr;
    const bool ok = node->readScript(&s);
    // Copied before the result is tested, so a failed read reports its error too.
    if (error)
        *error = s.getError();
    if (!ok)
        return nullptr;
    return node;
}

std::unique_ptr<oxCNode> ScriptTest::roundTrip(oxCNode* node, oxNodeType type, int keyword,
                                               std::string* firstText, std::string* lastText,
                                               oxCScene* scene) {
    if (!writeNode(node, "first.oxs", false, scene))
        return nullptr;
    auto fromText = readNode("first.oxs", type, keyword, scene);
    if (!fromText || !writeNode(fromText.get(), "binary.oxb", true, scene))
        return nullptr;
    auto fromBinary = readNode("binary.oxb", type, keyword, scene);
    if (!fromBinary || !writeNode(fromBinary.get(), "last.oxs", false, scene))
        return nullptr;
    // Both texts are fetched only after every stage succeeded.
    if (firstText)
        *firstText = oxtest::readBytes("first.oxs");
    if (lastText)
        *lastText = oxtest::readBytes("last.oxs");
    return fromBinary;
}

} // namespace oxanimtest
