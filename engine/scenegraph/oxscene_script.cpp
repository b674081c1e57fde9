// oxCScene: the scene script (header with the environment and the resources, then one block per
// top-level node), whole or merged under a parent node, and the team palette list.
#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodeiterator.h"
#include "oxnodetypes.h"
#include "oxpalette.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxswitch.h"
#include "oxtexture.h"

#include <cmath>
#include <new>

namespace {

// Turns the scene script into settings, registered resources and linked nodes, and writes them
// back in a form the reader accepts. readScript hands header entries to readHeaderEntry until the
// header closes, then hands the node blocks to readNodeEntry. Both report failure in two ways: a
// false result means the entry could not be read, while stop carries the answer of setError on
// whether a reported error should end the read. With OX_SCENE_CHILD_SCRIPT set, fog, grid, colour
// and option values are parsed but not stored. Team palettes have a script of their own, with the
// same rule for errors.
bool readColours(oxCScript* s, oxCColour* out, int n) {
    for (int i = 0; i < n; ++i) {
        int v[3];
        if (!oxblock::readIntsBare(s, v, 3))
            return false;
        out[i] = oxCColour(v[0], v[1], v[2], 255);
    }
    return true;
}

// ( r g b ): a colour entry's value list.
bool readColour(oxCScript* s, oxCColour& c) {
    return oxblock::readOpen(s) && readColours(s, &c, 1) && oxblock::readClose(s);
}

// Once a write fails, the chained test skips the remaining ones. Alpha is not written, and
// readColours gives 255 back in its place.
bool writeColoursBare(oxCScript* s, const oxCColour* c, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok = ok && s->writeInt(c[i].getRed()) && s->writeInt(c[i].getGreen()) &&
             s->writeInt(c[i].getBlue());
    return ok;
}

bool writeColour(oxCScript* s, int id, const oxCColour& c) {
    return s->writeSymbol(id) && s->writeBeginList() && writeColoursBare(s, &c, 1) && s->writeEnd();
}

// Keywords that are still accepted but have no effect; the header and node readers step over their
// parameters.
bool isSkippedKeyword(int keyword) {
    switch (keyword) {
    case oxID_OBSOLETEA:
    case oxID_OBSOLETEB:
    case oxID_OBSOLETEC:
    case oxID_OBSOLETED:
    case oxID_OBSOLETEE:
    case oxID_OBSOLETEF:
        return true;
    default:
        return false;
    }
}

// A resource block read into a new object; a name already registered keeps the first object.
template <class T, class Find, class Add>
bool readResource(oxCScript* s, T* object, Find find, Add add) {
    // Owns the object until add takes it, so each path that ends before that deletes it. A null
    // object means that the allocation in the create call failed.
    if (!object)
        return false;
    if (!object->readScript(s)) {
        delete object;
        return false;
    }
    // The name is known only after the block has been read, and reading it in full also moves the
    // script past it. A duplicate counts as success, so the rest of the script is still read.
    if (find(object->getName())) {
        delete object;
        s->printMessage("  ignored");
        return true;
    }
    add(object);
    return true;
}

} // namespace

// A return of true with stop false means carry on, even when a value was refused and reported.
// readScript treats false and stop alike and gives up on either.
bool oxCScene::readHeaderEntry(oxCScript* s, int keyword, bool& stop) {
    // A script merged under a parent must not overwrite the settings of the scene it joins. Values
    // are therefore read in full, to move past them, and dropped just before they would be stored.
    const bool store = !(flags & OX_SCENE_CHILD_SCRIPT);
    stop = false;
    switch (keyword) {
    // The scene's own node data, the counterpart of the oxCNode::writeScript call in writeScript.
    case oxID_NODE:
        return oxCNode::readScript(s);
    case oxID_TEXTURE:
        return readResource(
            s, createTexture(), [this](const oxCName& n) { return findTexture(n); },
            [this](oxCTexture* t) {
                addTexture(t);
                t->select();
            });
    case oxID_MATERIAL:
        return readResource(
            s, createMaterial(), [this](const oxCName& n) { return findMaterial(n); },
            [this](oxCMaterial* m) { addMaterial(m); });
    case oxID_MESH:
        return readResource(
            s, createMesh(), [this](const oxCName& n) { return findMesh(n); },
            [this](oxCMesh* m) { addMesh(m); });
    case oxID_KFLIST:
        return readResource(
            s, createKeyframeList(), [this](const oxCName& n) { return findKeyframeList(n); },
            [this](oxCKeyframeList* k) { addKeyframeList(k); });
    case oxID_OPTION: {
        int symbol = 0;
        if (!oxblock::readSymbolValue(s, symbol))
            return false;
        if (symbol == oxID_OPTIONA || symbol == oxID_OPTIONB) {
            if (store)
                setFlag(symbol == oxID_OPTIONA ? OX_SCENE_OPTION_A : OX_SCENE_OPTION_B);
        } else {
            stop = s->setError(oxSCRIPTERROR_VALUE);
        }
        return true;
    }
    // The clock is set without looking at store, so a merged script sets it too.
    case oxID_TIME: {
        float t = 0.0f;
        if (!oxblock::readFloat(s, t))
            return false;
        setClock(t);
        return true;
    }
    case oxID_FOG:
    case oxID_GRID: {
        int symbol = 0;
        if (!oxblock::readSymbolValue(s, symbol))
            return false;
        // -1 marks a symbol that is not allowed here. DEFAULT is valid for the grid, where it
        // gives mode 2, but for fog it is a value error.
        int mode = -1;
        if (symbol == oxID_OFF)
            mode = 0;
        else if (symbol == oxID_ON)
            mode = 1;
        else if (symbol == oxID_DEFAULT && keyword == oxID_GRID)
            mode = 2;
        if (mode < 0)
            stop = s->setError(oxSCRIPTERROR_VALUE);
        else if (store && keyword == oxID_FOG)
            fog.mode = mode;
        else if (store)
            grid.mode = mode;
        return true;
    }
    case oxID_FOGCOLOUR:
    case oxID_REFLECTION:
    case oxID_AMBIENTCOLOUR:
    case oxID_SHADOW: {
        oxCColour c;
        if (!readColour(s, c))
            return false;
        // Tested after the colour has been read, so that the next entry starts at the right token.
        if (!store)
            return true;
        if (keyword == oxID_FOGCOLOUR)
            fog.colour = c;
        else if (keyword == oxID_REFLECTION)
            reflection_colour = c;
        else if (keyword == oxID_AMBIENTCOLOUR)
            setAmbientColour(c);
        else
            shadow_colour = c;
        return true;
    }
    case oxID_FOGOFFSET:
    case oxID_FOGDENSITY:
    case oxID_FOGNEAR:
    case oxID_FOGFAR: {
        float v = 0.0f;
        if (!oxblock::readFloat(s, v))
            return false;
        if (!store)
            return true;
        if (keyword == oxID_FOGOFFSET)
            fog.distance = v;
        else if (keyword == oxID_FOGDENSITY)
            fog.density = v;
        else if (keyword == oxID_FOGNEAR)
            fog.nearDistance = v;
        else
            fog.farDistance = v;
        return true;
    }
    // Four colours in a row, in the order writeScript uses: minor above, major above, minor below,
    // major below.
    case oxID_GRIDCOLOURS: {
        oxCColour c[4];
        if (!oxblock::readOpen(s) || !readColours(s, c, 4) || !oxblock::readClose(s))
            return false;
        if (store)
            setGridColours(c[0], c[1], c[2], c[3]);
        return true;
    }
    // Half extent and step as floats, then the major interval as an integer; writeScript must keep
    // this order.
    case oxID_GRIDSPACING: {
        float v[2];
        int major = 0;
        if (!oxblock::readOpen(s) || !oxblock::readFloatsBare(s, v, 2) ||
            !oxblock::readIntsBare(s, &major, 1) || !oxblock::readClose(s))
            return false;
        if (store)
            setGridSpacing(v[0], v[1], major);
        return true;
    }
    case oxID_TIMEOFDAY:
        return readTimeOfDay(s);
    // Unlike the skipped keywords, this one ends the read whatever setError answers.
    case oxID_OBSOLETEG:
        s->setError(oxSCRIPTERROR_KEYWORD);
        return false;
    default:
        if (isSkippedKeyword(keyword))
            return s->stepOverParameterList();
        stop = s->setError(oxSCRIPTERROR_KEYWORD);
        return true;
    }
}

// The leading number tells how much follows: 1 has fog and ambient colours, 2 adds reflection
// colours and strengths, 3 adds shadow colours. With 1 there are 24 integers after it (2 sets of 4
// colours with 3 parts), and with 2 there are 12 more and 4 floats.
bool oxCScene::readTimeOfDay(oxCScript* s) {
    int n = 0;
    if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, &n, 1) || n < 1)
        return false;
    // Everything goes into locals first, so a block that breaks off halfway leaves the scene's
    // values and the flag as they were.
    oxCColour fogs[4], ambients[4], reflections[4], shadows[4];
    float strengths[4] = {};
    if (!readColours(s, fogs, 4) || !readColours(s, ambients, 4))
        return false;
    if (n >= 2 && (!readColours(s, reflections, 4) || !oxblock::readFloatsBare(s, strengths, 4)))
        return false;
    if (n >= 3 && !readColours(s, shadows, 4))
        return false;
    if (!oxblock::readClose(s))
        return false;
    setFlag(OX_SCENE_TIME_OF_DAY);
    for (int i = 0; i < 4; ++i) {
        tod_fog[i] = fogs[i];
        tod_ambient[i] = ambients[i];
        // A block with a lower number leaves the reflection, strength and shadow values it does
        // not carry unchanged.
        if (n >= 2) {
            tod_reflection[i] = reflections[i];
            tod_strength[i] = strengths[i];
        }
        if (n >= 3)
            tod_shadow[i] = shadows[i];
    }
    return true;
}

// Creates the node from its keyword, lets the type read it, then makes sure it has a parent. The
// scene flags for cameras and dummies are applied last, because the block has to be read to get
// past it in any case.
bool oxCScene::readNodeEntry(oxCScript* s, int keyword, bool& stop) {
    stop = false;
    const oxNodeTypeEntry* type = oxnodetypes::byKeyword(keyword);
    // A keyword that names no node type is either an old one to step over or an error.
    if (!type) {
        if (isSkippedKeyword(keyword))
            return s->stepOverParameterList();
        stop = s->setError(oxSCRIPTERROR_KEYWORD);
        return true;
    }
    oxCNode* node = type->create();
    if (!node)
        return false;
    if (!type->read(node, s)) {
        // A node that linked itself stays with what was read; one that did not is nobody's.
        if (!node->getParent())
            delete node;
        return false;
    }
    if (!node->getParent()) {
        // A block without a parent entry hangs under the scene (or the child-script parent)
        // rather than being lost.
        oxCNode* under = getRCSParent() ? getRCSParent() : this;
        under->addChild(node);
    }
    const oxNodeType t = node->getNodeType();
    if (t == OX_NODE_TYPE_CAMERA && (flags & OX_SCENE_SKIP_CAMERAS)) {
        // Unlinked before it is deleted, so that the parent does not keep a pointer to it.
        node->unlink();
        delete node;
    } else if (t == OX_NODE_TYPE_DUMMY && (flags & OX_SCENE_FOLD_DUMMIES) && node->getParent()) {
        // The parent takes over the dummy's name and position. This has to come before unlink,
        // after which the node no longer has a parent to ask.
        node->getParent()->setDummy(node->getName(), node->getTranslation());
        node->unlink();
        delete node;
    }
    return true;
}

// Reads the header and then the nodes. A failure returns false at once, and what was registered or
// linked before it stays in the scene.
bool oxCScene::readScript(oxCScript* s) {
    // The nodes this script links are looked up by name as parents of the later ones.
    struct ScriptNodes {
        std::unordered_map<std::string, oxCNode*>& nodes;
        // Runs on every return, early ones included, so the map holds no node pointers once the
        // read is over. Nodes may be deleted later, and a pointer left here would then dangle.
        ~ScriptNodes() { nodes.clear(); }
    } scriptNodes{script_nodes};
    script_nodes.clear();
    s->setUserPtr(this);
    clearTranslations();
    // The order of the tests matters: the symbol is taken only once the token is known to be one,
    // and the opening only after the right symbol.
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != oxID_SCENE ||
        !oxblock::readOpen(s))
        return false;

    oxTokenType t = s->readTokenType();
    while (t == oxTOKEN_SYMBOL) {
        bool stop = false;
        if (!readHeaderEntry(s, s->readSymbol(), stop) || stop)
            return false;
        t = s->readTokenType();
    }
    // The header should end with its closing token. For another token setError decides whether the
    // read goes on to the node blocks.
    if (t != oxTOKEN_CLOSE && s->setError(oxSCRIPTERROR_TOKEN))
        return false;

    // Node blocks follow the header rather than sit inside it, so the first token that is not a
    // symbol ends the script.
    for (t = s->readTokenType(); t == oxTOKEN_SYMBOL; t = s->readTokenType()) {
        bool stop = false;
        if (!readNodeEntry(s, s->readSymbol(), stop) || stop)
            return false;
    }

    // The scene stays at the origin, unrotated and at scale 1, whatever its node entry contained.
    // onTransformed comes after the four fields are set, so it sees them together.
    options |= OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION;
    translation = oxCVector3d(0.0f, 0.0f, 0.0f);
    scale = oxCVector3d(1.0f, 1.0f, 1.0f);
    rotation = oxCVector3d(0.0f, 0.0f, 0.0f);
    pivot = oxCVector3d(0.0f, 0.0f, 0.0f);
    onTransformed();

    // Walks the whole scene, not just the new nodes, so after a merge the switches that were
    // already there go back to selection 0 as well.
    oxCNodeIterator it;
    it.setRootNode(this);
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_SWITCH); n; n = it.findNext())
        static_cast<oxCSwitch*>(n)->setSelection(0);
    return true;
}

// Without a child-script parent it writes the environment, the resources in use and the top-level
// nodes. With one it writes that node and the resources it uses, and leaves the scene's
// environment out.
bool oxCScene::writeScript(oxCScript* s) {
    oxCNode* root = getRCSParent();
    s->setUserPtr(this);
    bool ok = s->writeSymbol(oxID_SCENE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    oxCNode* user = root ? root : this;
    if (!root) {
        // Only the modes the reader knows are written.
        if (fog.mode == 0 || fog.mode == 1)
            ok = ok && s->writeSymbolWithSymbol(oxID_FOG, fog.mode == 0 ? oxID_OFF : oxID_ON);
        ok = ok && writeColour(s, oxID_FOGCOLOUR, fog.colour);
        ok = ok && s->writeSymbolWithFloat(oxID_FOGOFFSET, fog.distance, 10);
        ok = ok && s->writeSymbolWithFloat(oxID_FOGDENSITY, fog.density, 10);
        ok = ok && s->writeSymbolWithFloat(oxID_FOGNEAR, fog.nearDistance, 10);
        ok = ok && s->writeSymbolWithFloat(oxID_FOGFAR, fog.farDistance, 10);
        ok = ok && writeColour(s, oxID_AMBIENTCOLOUR, ambient_colour);
        ok = ok && writeColour(s, oxID_REFLECTION, reflection_colour);
        ok = ok && writeColour(s, oxID_SHADOW, shadow_colour);
    }
    // Resources come before the node blocks, since nodes find them by name when the script is read
    // back. One that the scene or the chosen parent does not use is left out.
    for (int i = 0; i < textures.count; ++i)
        if (user->usesTexture(textures[i], true))
            ok = ok && textures[i]->writeScript(s);
    for (int i = 0; i < materials.count; ++i)
        if (user->usesMaterial(materials[i], true))
            ok = ok && materials[i]->writeScript(s);
    for (int i = 0; i < meshes.count; ++i)
        if (user->usesMesh(meshes[i], true))
            ok = ok && meshes[i]->writeScript(s);
    for (int i = 0; i < keyframe_lists.count; ++i)
        if (user->usesKeyframeList(keyframe_lists[i], true))
            ok = ok && keyframe_lists[i]->writeScript(s);
    if (!root) {
        // The mode is an index into the symbol table below, so it must be within 0 to 2; another
        // value leaves the entry out.
        if (grid.mode >= 0 && grid.mode <= 2) {
            const int gridSymbols[3] = {oxID_OFF, oxID_ON, oxID_DEFAULT};
            ok = ok && s->writeSymbolWithSymbol(oxID_GRID, gridSymbols[grid.mode]);
        }
        ok = ok && s->writeSymbol(oxID_GRIDSPACING) && s->writeBeginList() &&
             s->writeFloat(grid.halfExtent, 10) && s->writeFloat(grid.step, 10) &&
             s->writeInt(grid.majorInterval) && s->writeEnd();
        const oxCColour gridColours[4] = {grid.minorAbove, grid.majorAbove, grid.minorBelow,
                                          grid.majorBelow};
        ok = ok && s->writeSymbol(oxID_GRIDCOLOURS) && s->writeBeginList() &&
             writeColoursBare(s, gridColours, 4) && s->writeEnd();
        ok = ok && s->writeSymbolWithFloat(oxID_TIME, time_of_day, 10);
        if (flags & OX_SCENE_OPTION_A)
            ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_OPTIONA);
        if (flags & OX_SCENE_OPTION_B)
            ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_OPTIONB);
        if (flags & OX_SCENE_TIME_OF_DAY) {
            // Written with the number 3, the fullest form. The order of fog, ambient, reflection,
            // strength and shadow has to match readTimeOfDay, which tells the sets apart by
            // position alone.
            ok = ok && s->writeSymbol(oxID_TIMEOFDAY) && s->writeBeginList() && s->writeInt(3) &&
                 writeColoursBare(s, tod_fog, 4) && writeColoursBare(s, tod_ambient, 4) &&
                 writeColoursBare(s, tod_reflection, 4);
            for (int i = 0; i < 4; ++i)
                ok = ok && s->writeFloat(tod_strength[i], 10);
            ok = ok && writeColoursBare(s, tod_shadow, 4) && s->writeEnd();
        }
    }
    // writeEnd stands first so that the block is closed even after an earlier failure; the other
    // way round it would be skipped.
    ok = s->writeEnd() && ok;
    if (root)
        return root->writeScript(s) && ok;
    // Groups directly under the scene with this name are not saved, nor is what hangs under them.
    const oxCName cacheGroup("dBaseGroup");
    for (oxCNode* c = first_child; c; c = c->getNext()) {
        if (c->getNodeType() == OX_NODE_TYPE_GROUP && c->getName() == cacheGroup)
            continue;
        // The write comes before the test of ok, so one failing node does not keep the later ones
        // from being written.
        ok = c->writeScript(s) && ok;
    }
    return ok;
}

// ---- team palettes ------------------------------------------------------------------------------

bool oxCScene::readTeamPaletteScript(oxCScript* s) {
    // Reads palette blocks up to the closing parenthesis and adds them to those the scene already
    // has. When setError lets an error pass, the offending token is skipped.
    if (!oxblock::readOpen(s))
        return false;
    for (;;) {
        const oxTokenType t = s->readTokenType();
        if (t == oxTOKEN_CLOSE)
            break;
        if (t != oxTOKEN_SYMBOL) {
            if (s->setError(oxSCRIPTERROR_TOKEN))
                return false;
            if (t == oxTOKEN_END)
                return false; // no closing parenthesis will come
            continue;
        }
        if (s->readSymbol() != oxID_PALETTE) {
            if (s->setError(oxSCRIPTERROR_KEYWORD))
                return false;
            continue;
        }
        if (!readTeamPalette(s))
            return false;
    }
    team_palettes_changed = true;
    // With an active context the palettes are handed over now, and the flag is cleared so that
    // render does not send them again. Without one the flag stays set and the next render does it.
    if (oxCRenderContext* ctx = oxCRenderDevice::getActiveContext()) {
        ctx->clearTeamPalettes();
        for (int i = 0; i < team_palettes.count; ++i)
            ctx->addTeamPalette(team_palettes[i]);
        team_palettes_changed = false;
    }
    return true;
}

// Builds one palette and gives it to the scene at the end of its block, so a block that fails adds
// nothing.
bool oxCScene::readTeamPalette(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    oxCPalette* palette = nullptr;
    oxCName pending("UNNAMED");
    int index = 0;
    bool ok = true;
    int keyword = 0;
    // Captures palette by reference and so frees whichever one is current at the time of the call.
    // Deleting null does nothing, which covers a failure before the size.
    auto fail = [&palette]() {
        delete palette;
        return false;
    };
    while (oxblock::nextKeyword(s, keyword, ok)) {
        switch (keyword) {
        case oxID_SIZE: {
            int n = 0;
            if (!oxblock::readInt(s, n))
                return fail();
            // A palette holds 1 to 256 colours; a second size starts the palette afresh.
            if (n < 1 || n > 256) {
                s->printMessage("palette size %d refused", n);
                if (s->setError(oxSCRIPTERROR_VALUE))
                    return fail();
                break;
            }
            // The old palette goes before the new one is made. If that allocation fails there is
            // nothing left to free, hence the plain return.
            delete palette;
            palette = new (std::nothrow) oxCPalette(n);
            if (!palette)
                return false;
            // The name starts afresh too, so a name given before the size is lost; it has to come
            // after.
            pending.setString("UNNAMED");
            index = 0;
            break;
        }
        case oxID_NAME: {
            if (!oxblock::readName(s, pending))
                return fail();
            break;
        }
        case oxID_COLOUR: {
            oxCColour c;
            if (!readColour(s, c))
                return fail();
            // Tested after the colour has been read, so if setError lets the error pass, the next
            // keyword is read from the right place.
            if (!palette) {
                s->printMessage("palette colour before its size");
                if (s->setError(oxSCRIPTERROR_VALUE))
                    return fail();
                break;
            }
            // Surplus colours are read but dropped. With size 2 and three colours, the first two
            // go to entries 0 and 1 and the third is ignored.
            if (index < palette->getSize())
                palette->setColour(index, c);
            ++index;
            break;
        }
        default:
            if (s->setError(oxSCRIPTERROR_KEYWORD))
                return fail();
            break;
        }
    }
    if (!ok)
        return fail();
    // A block without a size yields no palette, but it fails the read only if setError says so.
    if (!palette) {
        s->printMessage("palette without a size");
        return !s->setError(oxSCRIPTERROR_VALUE);
    }
    // Ownership passes here, and addTeamPalette may delete the palette if it cannot hold it, so
    // the pointer must not be used afterwards.
    addTeamPalette(palette);
    if (oxCName* n = getTeamPaletteName(team_palettes.count - 1))
        *n = pending;
    team_palettes_changed = true;
    return true;
}

// The size goes first because readTeamPalette refuses colours before it and resets the name at it.
// Colours have no index of their own, so they must be written in order from entry 0.
bool oxCScene::writeTeamPaletteScript(oxCScript* s) {
    bool ok = s->writeBegin();
    for (int i = 0; i < team_palettes.count; ++i) {
        oxCPalette* p = team_palettes[i];
        ok = ok && s->writeSymbol(oxID_PALETTE) && s->writeBegin();
        ok = ok && s->writeSymbolWithInt(oxID_SIZE, p->getSize());
        ok = ok && s->writeSymbolWithString(oxID_NAME, team_palette_names[i]->getString());
        for (int c = 0; c < p->getSize(); ++c) {
            const oxCColour colour = p->getColour(c);
            ok = ok && writeColour(s, oxID_COLOUR, colour);
        }
        ok = ok && s->writeEnd();
    }
    return s->writeEnd() && ok;
}
