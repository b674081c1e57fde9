// oxCNode: the common node block of the token scripts (read with the scene's name translation
// and linking under the named parent) and the text dump of a node.
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The option symbols, in the order the writer emits the first group of them.
// Written before the shadow entry.
const oxblock::FlagSymbol kLeadingOptions[] = {
    {OX_NODE_DRAW_BOUNDS, oxID_SHOWBOUNDS},     {OX_NODE_DRAW_MARKER, oxID_SHOWMARKER},
    {OX_NODE_AT_CAMERA, oxID_ATCAMERA},         {OX_NODE_LOCK_TRANSLATION, oxID_LOCKTRANSLATION},
    {OX_NODE_LOCK_ROTATION, oxID_LOCKROTATION}, {OX_NODE_PICKABLE, oxID_PICKABLE},
    {OX_NODE_OPTION_40, oxID_USERFLAG},         {OX_NODE_HIDDEN, oxID_HIDDEN},
    {OX_NODE_ON_GROUND, oxID_ONGROUND},         {OX_NODE_ALIGN_TO_GROUND, oxID_ALIGNTOGROUND},
    {OX_NODE_RENDER_INFO, oxID_RENDERINFO},     {OX_NODE_SINGLE_FRAGMENT, oxID_SINGLEFRAGMENT},
};

// Written after the shadow entry.
const oxblock::FlagSymbol kTrailingOptions[] = {
    {OX_NODE_REFLECTED, oxID_REFLECTION},
    {OX_NODE_BRIDGE, oxID_BRIDGE},
    {OX_NODE_REVERSED_CLIP, oxID_REVERSECLIP},
};

// The number of levels below the node (0 without children), counted up to the limit + 1.
int heightBelow(oxCNode* node) {
    // Measures how far the subtree reaches below the node, so that readScript can check the whole
    // subtree and not only the node it links.
    int height = 0;
    oxCNodeIterator it;
    it.setRootNode(node);
    // The walk stops as soon as the height passes kMaxDepth. The caller only needs to know that
    // the limit is exceeded, so a very deep tree costs no full traversal.
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n && height <= oxCNode::kMaxDepth;
         n = it.findNext())
        height = std::max(height, it.getDepth());
    return height;
}

} // namespace

// Every case takes its value's tokens before deciding whether to use them, so a locked or ignored
// entry still leaves the script at the next keyword. Entries act at once, in file order: a
// rotation lock read from an options entry makes a later rotation entry do nothing. writeScript
// therefore puts translation and rotation ahead of the options.
bool oxCNode::readScript(oxCScript* s) {
    oxCScene* sc = oxCScene::ofScript(s);
    return oxblock::readBlock(s, [&](int keyword) {
        switch (keyword) {
        case oxID_NAME: {
            oxCName read;
            if (!oxblock::readName(s, read))
                return oxblock::Entry::failed;
            // A scene keeps the fixed name "scene" whatever the file says; writeScript uses the
            // same word when it writes the parent of the scene's RCS parent node.
            if (getNodeType() == OX_NODE_TYPE_SCENE) {
                rename(oxCName("scene"));
                break;
            }
            // The callback gets the name as it stands in the file, before takeName turns it into
            // the one the node will carry.
            if (name_verification_callback)
                name_verification_callback(s->getFilename(), read);
            rename(oxCScene::takeName(s, OX_TRANSLATE_NODE, "node", read));
            break;
        }
        case oxID_PARENT: {
            oxCName translated;
            if (!oxCScene::readReference(s, OX_TRANSLATE_NODE, translated))
                return oxblock::Entry::failed;
            // A scene is a root; without a scene there is no tree to link into.
            if (!sc || getNodeType() == OX_NODE_TYPE_SCENE)
                break;
            // From here to the depth check only p and depth are worked out; the tree itself is
            // left alone until the entry is known to be good.
            oxCNode* p = sc->findScriptParent(translated);
            // An unknown parent (or one that would close a cycle) means the scene. The same walk
            // counts how deep the node would lie.
            int depth = 1;
            // Depth counts the levels below the scene: with the scene as parent the loop does not
            // run and depth stays 1, and with a direct child of the scene it becomes 2. Meeting
            // this node on the way up means the parent lies in its own subtree.
            for (oxCNode* n = p; n && n != sc; n = n->getParent()) {
                if (n == this) {
                    p = nullptr;
                    break;
                }
                // Stopping here may miss a cycle higher up, but depth is then already over the
                // limit and the entry fails below.
                if (++depth > kMaxDepth)
                    break;
            }
            if (!p) {
                p = sc;
                depth = 1;
            }
            // When the scene has an RCS parent, nodes meant for the scene hang under that node
            // instead, and its own distance from the scene is added. An RCS parent directly below
            // the scene gives a depth of 2.
            if (p->getNodeType() == OX_NODE_TYPE_SCENE && sc->getRCSParent()) {
                p = sc->getRCSParent();
                for (oxCNode* n = p; n && n != sc && depth <= kMaxDepth; n = n->getParent())
                    ++depth;
            }
            // A node that already has children brings them along, so its deepest descendant has to
            // fit too: a node at depth 2 with three levels below it counts as 5.
            if (first_child)
                depth += heightBelow(this);
            // This test comes before unlink, so a refused parent entry leaves the node where it
            // was.
            if (depth > kMaxDepth) {
                s->printMessage("node %s is nested deeper than %d levels", name.getString(),
                                kMaxDepth);
                s->setError(oxSCRIPTERROR_VALUE);
                return oxblock::Entry::failed;
            }
            if (parent)
                unlink(); // a second parent entry moves the node rather than linking it twice
            p->addChild(this);
            sc->noteScriptNode(this);
            break;
        }
        case oxID_TARGET:
        case oxID_PLANE: {
            oxCName translated;
            if (!oxCScene::readReference(s, OX_TRANSLATE_NODE, translated))
                return oxblock::Entry::failed;
            // Both setters store only the name. The node is looked up when getTarget or
            // getClippingPlane is asked, so an entry may name a node that appears later in the
            // script.
            if (keyword == oxID_TARGET)
                setTarget(translated);
            else
                setClippingPlane(translated);
            break;
        }
        case oxID_TRANSLATION:
        case oxID_LOCATION: {
            oxCVector3d v;
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            // This follows setTranslation: a locked node keeps its place, and an unchanged value
            // does not throw away the cached matrices of the subtree.
            if (!(options & OX_NODE_LOCK_TRANSLATION) && v != translation) {
                translation = v;
                onTransformed();
            }
            break;
        }
        case oxID_ROTATION:
        case oxID_ORIENTATION: {
            oxCVector3d v;
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            // The setter applies the rotation lock and the per-axis locks. With inertial damping
            // above zero the value goes into required_rotation, and doTargeting eases the node
            // towards it.
            setRotation(v, OX_TRANSFORM_SET);
            break;
        }
        case oxID_SCALE:
        case oxID_SCALING: {
            oxCVector3d v;
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            // onTransformed drops the matrices and the cached world bounds; the node's bounding
            // box depends on the scale as well and needs its own invalidation.
            if (v != scale) {
                scale = v;
                invalidateBoundingBox(false);
                onTransformed();
            }
            break;
        }
        case oxID_PIVOT:
        case oxID_PIVOTPOINT: {
            oxCVector3d v;
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            if (v != pivot) {
                pivot = v;
                onTransformed();
            }
            break;
        }
        // These entries are accepted and their vector is thrown away; writeScript does not produce
        // them.
        case oxID_RESERVEDA:
        case oxID_RESERVEDB: {
            oxCVector3d ignored;
            if (!oxblock::readVector(s, ignored))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_ALTITUDE: {
            float a = 0.0f;
            if (!oxblock::readFloat(s, a))
                return oxblock::Entry::failed;
            // This stores the altitude and clears caches but does not move the node; placeOnGround
            // adds the altitude when it works out the height.
            setAltitude(a);
            break;
        }
        case oxID_COLLISION: {
            int masks[2];
            if (!oxblock::readInts(s, masks, 2))
                return oxblock::Entry::failed;
            // The object mask comes first and the target mask second, as writeScript puts them
            // out. The casts carry the bits through signed integers: a mask of 0x80000000 is
            // written as -2147483648 and comes back unchanged.
            setCollisionObjectMask(uint32_t(masks[0]));
            setCollisionTargetMask(uint32_t(masks[1]));
            break;
        }
        case oxID_COLLISIONMETHOD: {
            int method = 0;
            if (!oxblock::readInt(s, method))
                return oxblock::Entry::failed;
            setCollisionMethod(oxCollisionMethod(method));
            break;
        }
        case oxID_SHADOW: {
            int mode = 0;
            if (!oxblock::readInt(s, mode))
                return oxblock::Entry::failed;
            setShadowMode(oxShadowMode(mode));
            break;
        }
        case oxID_PALETTE: {
            int palette = 0;
            if (!oxblock::readInt(s, palette))
                return oxblock::Entry::failed;
            palette_override = palette;
            break;
        }
        case oxID_OPTIONS: {
            uint32_t bits = 0;
            // The lambda takes the symbols that the leading table does not cover and returns false
            // for one it does not know. The two reserved symbols are accepted without effect, and
            // a shadow symbol stands for the simple mode.
            const oxblock::Entry e = oxblock::readOption(s, kLeadingOptions, bits, [&](int symbol) {
                if (const uint32_t bit = oxblock::flagOf(kTrailingOptions, symbol))
                    bits |= bit;
                else if (symbol == oxID_SHADOW)
                    setShadowMode(oxSHADOW_SIMPLE);
                else
                    return symbol == oxID_RESERVEDC || symbol == oxID_RESERVEDD;
                return true;
            });
            // The gathered bits are applied after reading, so a bridge bit has the last word over
            // a shadow mode set inside the lambda.
            if (bits)
                setOption(bits); // the bridge option also drops the shadow
            return e;
            break;
        }
        default:
            // The keyword is reported as unknown rather than failed, which leaves the decision
            // about it to readBlock.
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

// After the first failed write the remaining entries are skipped, because each step is joined to
// ok. The user pointer of the script must be null or the scene being written, since it is cast
// without a check.
bool oxCNode::writeScript(oxCScript* s) {
    oxCScene* sc = static_cast<oxCScene*>(s->getUserPtr());
    bool ok = s->writeSymbol(oxID_NODE) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    if (parent) {
        // The scene's RCS parent node is written as a child of "scene", whatever node it really
        // hangs under.
        const bool childRoot = sc && sc->getRCSParent() == this;
        ok = ok &&
             s->writeSymbolWithString(oxID_PARENT, childRoot ? "scene" : parent->name.getString());
    }
    // The target is written by the name of the node found, so a target name that finds no node is
    // left out. The clipping plane below is written from its stored name, found or not.
    if (oxCNode* t = getTarget())
        ok = ok && s->writeSymbolWithString(oxID_TARGET, t->name.getString());
    if (!clipping_plane_name.isEmpty())
        ok = ok && s->writeSymbolWithString(oxID_PLANE, clipping_plane_name.getString());
    ok = ok && s->writeSymbolWithVector3d(oxID_TRANSLATION, translation, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_ROTATION, rotation, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_SCALE, scale, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_PIVOT, pivot, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_ALTITUDE, altitude, 10);
    ok = ok && s->writeSymbol(oxID_COLLISION) && s->writeBeginList() &&
         s->writeInt(int32_t(collision_object_mask)) &&
         s->writeInt(int32_t(collision_target_mask)) && s->writeEnd();
    ok = ok && s->writeSymbolWithInt(oxID_COLLISIONMETHOD, collision_method);
    ok = ok && oxblock::writeOptions(s, kLeadingOptions, options, oxID_OPTIONS);
    // The shadow mode goes between the two option groups because reading the bridge option drops
    // the shadow; a shadow entry after it would bring the shadow back.
    ok = ok && s->writeSymbolWithInt(oxID_SHADOW, getShadowMode());
    ok = ok && oxblock::writeOptions(s, kTrailingOptions, options, oxID_OPTIONS);
    // A negative override is not written.
    if (palette_override >= 0)
        ok = ok && s->writeSymbolWithInt(oxID_PALETTE, palette_override);
    // writeEnd stands first so that the block is closed even when an earlier write failed; the
    // result still reports that failure.
    return s->writeEnd() && ok;
}

bool oxCNode::writeChildren(oxCScript* s) {
    bool ok = true;
    // The call stands before ok in the expression, so the later siblings are written even after
    // one has failed. Only direct children are visited, and oxCNode::writeScript does not descend
    // further.
    for (oxCNode* c = first_child; c; c = c->next)
        ok = c->writeScript(s) && ok;
    return ok;
}

// ---- dump --------------------------------------------------------------------------------------

namespace {

void dumpVector(oxCFile* f, const char* label, const oxCVector3d& v) {
    f->writeString("%s %.10f %.10f %.10f\n", label, double(v.x), double(v.y), double(v.z));
}

void dumpBox(oxCFile* f, const char* label, const oxCBox3d& b, bool valid) {
    f->writeString("%s %.10f %.10f %.10f %.10f %.10f %.10f\n", label, double(b.getMinX()),
                   double(b.getMinY()), double(b.getMinZ()), double(b.getMaxX()),
                   double(b.getMaxY()), double(b.getMaxZ()));
    // The box is printed even when it is out of date, so this flag tells whether the numbers above
    // it can be relied on.
    f->writeString("%s_valid %i\n", label, int(valid));
}

void dumpMatrix(oxCFile* f, const char* label, const oxCMatrix4d& m) {
    f->writeString("%s", label);
    // The elements go out row by row on one line, which puts the translation column at the fourth,
    // eighth and twelfth numbers.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f->writeString(" %.10f", double(m.getElement(r, c)));
    f->writeString("\n");
}

} // namespace

// The fields are printed as they stand, without the getters that would rebuild them. Matrices and
// positions may therefore be stale; the state bits and the valid flags show which caches hold.
void oxCNode::dump(oxCFile* f) {
    if (!f)
        return;
    f->writeString("----------------------\n");
    f->writeString("Node Dump:\n\n");
    dumpVector(f, "translation", translation);
    dumpVector(f, "rotation", rotation);
    dumpVector(f, "scale", scale);
    dumpVector(f, "pivot", pivot);
    dumpVector(f, "required_rotation", required_rotation);
    f->writeString("inertial_damping %.10f\n", double(inertial_damping));
    f->writeString("target_name %s\n", target_name.getString());
    f->writeString("clipping_plane_name %s\n", clipping_plane_name.getString());
    dumpBox(f, "own_bounds", own_bounds, own_bounds_valid);
    dumpBox(f, "bounds", bounds, bounds_valid);
    dumpBox(f, "global_bounds", global_bounds, global_bounds_valid);
    // Unsigned values are printed as signed ones here and below, so 0xFFFFFFFF appears as -1.
    f->writeString("bounds_colour %i\n", int32_t(bounds_colour.getARGB()));
    f->writeString("collision_bounds_valid %i\n", int(collision_bounds_valid));
    f->writeString("options %i\n", int32_t(options));
    f->writeString("state %i\n", int32_t(state));
    dumpMatrix(f, "matrix", matrix);
    dumpMatrix(f, "inverse", inverse);
    dumpMatrix(f, "global_matrix", global_matrix);
    dumpMatrix(f, "global_inverse", global_inverse);
    dumpVector(f, "global_position", global_position);
    dumpVector(f, "global_direction", global_direction);
    for (int i = 0; i < 3; ++i)
        f->writeString("data_item[%i] %i\n", i, int32_t(data_item[i]));
    f->writeString("clip_flags %i\n", int32_t(clip_flags));
    f->writeString("altitude %.10f\n", double(altitude));
    f->writeString("collision_object_mask %i\n", int32_t(collision_object_mask));
    f->writeString("collision_target_mask %i\n", int32_t(collision_target_mask));
    // Truncated as the C conversion does, kept inside the int range.
    const double opacity = std::isfinite(opacity_override) ? double(opacity_override) : 0.0;
    // The bounds are tested first because converting a double outside the int range is undefined.
    // A value of 0.75 prints as 0 and 1.9 as 1, while a NaN or an infinity has already become 0.
    const int opacityInt = opacity >= 2147483647.0    ? INT32_MAX
                           : opacity <= -2147483648.0 ? INT32_MIN
                                                      : int(opacity);
    f->writeString("opacity_override %i\n", opacityInt);
    f->writeString("palette_override %i\n", palette_override);
    f->writeString("collision_scale_factor %.10f\n", double(collision_scale_factor));
    if (oxCAnimator* a = getAnimator())
        a->dump(f);
}
