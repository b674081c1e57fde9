// oxCNode: the shared steps of the per-frame passes: the update step (targeting registration,
// ground placement, children), the render step (host hook, debug drawing, culling of the
// scene's children against the view, each child drawn with its light list inside a saved render
// state), the reflection pass, the light lists and their hand-over to the viewport, and the
// screen-position report to the host.
#include "oxcamera.h"
#include "oxdraw.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "oxviewport.h"

#include <new>

#include "oxlockstep.h"

namespace {

// The scene-level culling lists, shared by every scene and kept for the life of the process so
// that the steady state allocates nothing. Only one scene is drawn at a time.
struct CullingLists {
    oxCList<oxCVector3d> centres;
    oxCList<float> radii;
    oxCList<int32_t> results;

    void empty() { centres.count = radii.count = results.count = 0; }
};

CullingLists& cullingLists() {
    static CullingLists lists;
    return lists;
}

bool isSkyBox(oxCNode* node) {
    return node->getNodeType() == OX_NODE_TYPE_SKYBOX;
}

// The light is on and shining now.
bool isLit(oxCLight* light) {
    return light->getState() == OX_LIGHT_ON && light->getFlag(OX_LIGHT_SHINING);
}

void drawLine(oxCRenderContext* ctx, const oxCVector3d& a, const oxCVector3d& b) {
    oxCVertex from, to;
    from.setCoords(a);
    to.setCoords(b);
    ctx->drawLine3d(from, to);
}

// Six lines from the centre to centre +- r along the three axes.
void drawStar(oxCRenderContext* ctx, const oxCVector3d& centre, float r) {
    for (unsigned axis = 0; axis < 3; ++axis) {
        oxCVector3d offset;
        offset[axis] = r;
        drawLine(ctx, centre, centre + offset);
        drawLine(ctx, centre, centre - offset);
    }
}

} // namespace

// ---- update ------------------------------------------------------------------------------------

void oxCNode::updateChildren() {
    // getScene's answer without its call for every node linked under a scene.
    oxCScene* s = scene ? scene : getScene();
    const bool targeted = has_target_name && getTarget();
    if (s && (targeted || (options & OX_NODE_AT_CAMERA) || inertial_damping > 0.0f))
        s->recordTargetingNode(this);
    if (s && (options & OX_NODE_ON_GROUND))
        placeOnGround();
    // The collision pass after the walk asks each of its nodes for its world box; made as the
    // node's subtree is done, its nodes' lines are still at hand, which they are not by then. A
    // change after the walk drops the box as any change does: the pass gets the same box.
    struct WarmBox {
        oxCNode* node;
        oxCScene* s;
        ~WarmBox() {
            if (s &&
                (node->options & (OX_NODE_IN_COLLISION_OBJECTS | OX_NODE_IN_COLLISION_TARGETS)) &&
                collision_callback && s->getCollisionObjects().count > 0 &&
                s->getCollisionTargets().count > 0)
                node->getGlobalBoundingBox(false);
        }
    } warm{this, s};
    if (children_idle)
        return;
    // Set before the walk so that a change during it (wakeUpdate) leaves it false.
    children_idle = true;
    // A child's update may move or delete other nodes (its next sibling among them): the walk's
    // next node is kept where detach can move it on.
    struct Walk {
        ChildWalk walk;
        explicit Walk(oxCNode* first) : walk{first, nullptr, child_walks} { child_walks = &walk; }
        ~Walk() { child_walks = walk.outer; }
    } w(first_child);
    while (oxCNode* c = w.walk.next) {
        w.walk.next = c->next;
        w.walk.current = c;
        // The next sibling is far from this one in memory: its first lines are on their way
        // while this one's subtree updates (a hint only; a node freed meanwhile is not read).
        if (w.walk.next)
            __builtin_prefetch(w.walk.next);
        if (s)
            s->stepUpdateTrail(c);
        c->update();
        // A child that left during its update is not read again (it may be gone).
        if (w.walk.current && !c->isUpdateIdle())
            children_idle = false;
    }
}

// ---- render ------------------------------------------------------------------------------------

bool oxCNode::beginRender(oxCRenderContext* ctx) {
    if (!isRenderable(ctx))
        return false;
    applyWorldMatrix(ctx);
    return clipToView(ctx);
}

void oxCNode::applyWorldMatrix(oxCRenderContext* ctx) {
    if (oxCViewport* viewport = ctx->getViewport(-1))
        viewport->multiplyWorldMatrix(getMatrix());
}

bool oxCNode::clipToView(oxCRenderContext* ctx) {
    return ctx->getClipping() != 1 || oxClipToView(ctx, getBoundingBox(), clip_flags);
}

void oxCNode::renderChildren(oxCRenderContext* ctx) {
    if (!ctx)
        return;
    if (custom_render_callback)
        custom_render_callback(this, ctx);
    oxCScene* s = getScene();

    const uint32_t debugBits = OX_NODE_DRAW_BOUNDS | OX_NODE_DRAW_MARKER | OX_NODE_DRAW_COLLISION |
                               OX_NODE_DRAW_SIGHT_LINES;
    if (options & debugBits) {
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        ctx->setClipping(true, 255);
        oxCMaterial material(true);
        material.setColour(bounds_colour);
        material.select();
        oxCViewport* viewport = ctx->getViewport(-1);

        if (options & OX_NODE_DRAW_BOUNDS) {
            const oxCBox3d box = getBoundingBox();
            oxRenderBounds(ctx, box, true);
        }
        if ((options & OX_NODE_DRAW_COLLISION) && viewport) {
            ctx->pushState(OX_STATE_WORLD_MATRIX);
            viewport->resetWorldMatrix();
            const oxNodeCollisionBounds& cb = getCollisionBounds();
            drawStar(ctx, cb.centre, cb.scaledRadius);
            if (collision_method == OX_COLLISION_CYLINDER || collision_method == OX_COLLISION_LINE)
                drawStar(ctx, cb.previousCentre, cb.scaledRadius);
            ctx->popState();
        }
        if ((options & OX_NODE_DRAW_MARKER) && viewport) {
            ctx->pushState(OX_STATE_WORLD_MATRIX);
            viewport->resetWorldMatrix();
            const oxCVector3d p = getPosition();
            drawLine(ctx, oxCVector3d(p.x, 0.0f, p.z), p);
            ctx->popState();
        }
        if ((options & OX_NODE_DRAW_SIGHT_LINES) && viewport) {
            ctx->pushState(OX_STATE_WORLD_MATRIX);
            viewport->resetWorldMatrix();
            oxCMap* map = s ? s->getMap() : nullptr;
            if (map) {
                const oxCVector3d from = getGlobalCentre(false);
                oxCNodeIterator it;
                it.setRootNode(s);
                for (oxCNode* other = it.findFirst(OX_NODE_TYPE_OBJECT); other;
                     other = it.findNext()) {
                    if (other == this || !(other->options & OX_NODE_DRAW_SIGHT_LINES))
                        continue;
                    const bool there = map->lineOfSight(this, other);
                    const bool back = map->lineOfSight(other, this);
                    if (there && back)
                        material.setColour(oxCColour(0, 255, 0, 255));
                    else if (there || back)
                        material.setColour(oxCColour(255, 0, 0, 255));
                    else
                        material.setColour(oxCColour(0, 0, 255, 255));
                    material.select();
                    drawLine(ctx, from, other->getGlobalCentre(false));
                }
            } else {
                drawStar(ctx, getGlobalCentre(false), 2.0f);
            }
            ctx->popState();
        }
        ctx->popState();
    }

    if (getNodeType() == OX_NODE_TYPE_SCENE) {
        CullingLists& lists = cullingLists();
        lists.empty();
        oxCVector3d sun(0.0f, -1.0f, 0.0f);
        if (oxCLight* sunLight = oxCShadow::getSunLight())
            sun = sunLight->getDirection();
        for (oxCNode* c = first_child; c; c = c->next) {
            if (isSkyBox(c))
                continue;
            oxCVector3d centre;
            float radius = 0.0f;
            c->getCullingSphere(sun, centre, radius);
            lists.centres.add(centre);
            lists.radii.add(radius);
            lists.results.add(0);
        }
        if (lists.centres.count > 0)
            if (oxCViewport* viewport = ctx->getViewport(-1))
                viewport->clipTestSpheres(lists.centres, lists.radii, lists.results);
        int entry = 0;
        for (oxCNode* c = first_child; c;) {
            oxCNode* following = c->next;
            if (!isSkyBox(c)) {
                const bool outside =
                    entry < lists.results.count && lists.results[entry] == int32_t(OX_CLIP_OUTSIDE);
                ++entry;
                if (!outside) {
                    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
                    c->createLightList();
                    c->render(ctx);
                    c->destroyLightList();
                    ctx->popState();
                }
            }
            c = following;
        }
        lists.empty();
        return;
    }

    if (getNodeType() == OX_NODE_TYPE_ARRAY)
        return; // an array draws its own children
    for (oxCNode* c = first_child; c;) {
        oxCNode* following = c->next;
        if (!isSkyBox(c)) {
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            c->createLightList();
            c->render(ctx);
            c->destroyLightList();
            ctx->popState();
        }
        c = following;
    }
}

void oxCNode::getCullingSphere(const oxCVector3d& sun, oxCVector3d& centre, float& radius) {
    switch (getNodeType()) {
    case OX_NODE_TYPE_CAMERA:
    case OX_NODE_TYPE_PATH:
    case OX_NODE_TYPE_SLIDER:
    case OX_NODE_TYPE_SPINNER: {
        oxCNode* f = first_child;
        if (!f) {
            centre = oxCVector3d();
            radius = 1e-9f;
            return;
        }
        oxCNode* shown =
            (f->first_child && f->getNodeType() == OX_NODE_TYPE_SLIDER) ? f->first_child : f;
        centre = shown->getPosition();
        radius = shown->getCollisionBounds().radius;
        return;
    }
    default:
        break;
    }
    // The sphere reaches from the node toward the side its shadow falls on, so that a node whose
    // shadow is in view is still drawn.
    const oxCVector3d p = getPosition();
    getCollisionBounds();
    const float l = getGlobalBoundingBox(false).getSize().length();
    oxCVector3d d = sun * l;
    d.normalize();
    const oxCVector3d h(l * d.x, 0.0f, l * d.z);
    const oxCVector3d m = p - sun * l - h;
    oxCVector3d u = p - m;
    u.normalize();
    const oxCVector3d e = p + u * l;
    centre = (e + m) / 2.0f;
    radius = (m - centre).length();
}

void oxCNode::renderReflection(oxCRenderContext* ctx) {
    if (!ctx || (options & OX_NODE_HIDDEN))
        return;
    for (oxCNode* c = first_child; c;) {
        oxCNode* following = c->next;
        if (!isSkyBox(c)) {
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            c->createLightList();
            c->renderReflection(ctx);
            c->destroyLightList();
            ctx->popState();
        }
        c = following;
    }
}

// ---- light lists -------------------------------------------------------------------------------

void oxCNode::createLightList() {
    destroyLightList(); // a list left from an unbalanced call is not leaked
    oxCList<oxCLight*>* inherited = parent ? parent->light_list : nullptr;
    oxCList<oxCLight*>* own = nullptr;
    switch (getNodeType()) {
    case OX_NODE_TYPE_CAMERA: {
        own = new (std::nothrow) oxCList<oxCLight*>;
        if (!own)
            break;
        oxCNodeIterator it;
        it.setRootNode(this);
        for (oxCNode* n = it.findFirst(OX_NODE_TYPE_LIGHT); n; n = it.findNext()) {
            oxCLight* light = static_cast<oxCLight*>(n);
            if (isLit(light))
                own->add(light);
        }
        break;
    }
    case OX_NODE_TYPE_SCENE: {
        own = new (std::nothrow) oxCList<oxCLight*>;
        if (!own)
            break;
        const oxCList<oxCLight*>& all = oxCLight::getAllLights();
        for (int i = 0; i < all.count; ++i)
            if (isLit(all[i]))
                own->add(all[i]);
        break;
    }
    case OX_NODE_TYPE_OBJECT: {
        if (!inherited)
            break;
        own = new (std::nothrow) oxCList<oxCLight*>;
        if (!own)
            break;
        const oxCBox3d box = getGlobalBoundingBox(false);
        for (int i = 0; i < inherited->count; ++i) {
            oxCLight* light = (*inherited)[i];
            if (light->getFlag(OX_LIGHT_LOCAL)) {
                oxCBox3d reach = box;
                reach.enlarge(light->getRange());
                if (!reach.contains(light->getPosition()))
                    continue;
            }
            own->add(light);
        }
        break;
    }
    case OX_NODE_TYPE_MAP: {
        if (!inherited)
            break;
        own = new (std::nothrow) oxCList<oxCLight*>;
        if (!own)
            break;
        for (int i = 0; i < inherited->count; ++i) {
            oxCLight* light = (*inherited)[i];
            if (light->getFlag(OX_LIGHT_MAP) && light->getType() == OX_LIGHT_DIRECTIONAL)
                own->add(light);
        }
        break;
    }
    default:
        break;
    }
    if (own) {
        light_list = own;
        light_list_owned = true;
    } else {
        light_list = inherited;
        light_list_owned = false;
    }
}

void oxCNode::destroyLightList() {
    if (light_list_owned)
        delete light_list;
    light_list = nullptr;
    light_list_owned = false;
}

void oxCNode::transformLights(oxCRenderContext* ctx, bool reflected, float waterHeight) {
    oxCViewport* viewport = ctx ? ctx->getViewport(-1) : nullptr;
    if (!viewport)
        return;
    viewport->clearLights();
    if (!light_list)
        return;
    const bool nodeFrame = viewport->reservedQuery25();
    for (int i = 0; i < light_list->count; ++i) {
        oxCLight* light = (*light_list)[i];
        oxCVector3d p = light->getPosition();
        if (!nodeFrame && light->getFlag(OX_LIGHT_LOCAL)) {
            const float reach = light->getRange();
            if ((p - getPosition()).lengthSquared() > reach * reach)
                continue;
        }
        oxCVector3d d = light->getDirection();
        if (reflected) {
            p.y = 2.0f * waterHeight - p.y;
            d.y = -d.y;
        }
        if (nodeFrame) {
            const oxCMatrix4d& toNode = getGlobalInverse();
            const oxCVector3d local = toNode * p;
            oxCVector3d localDirection = toNode * (p + d) - local;
            localDirection.normalize();
            viewport->addLight(light, local, localDirection);
        } else {
            viewport->addLight(light, p, d);
        }
    }
}

void oxCNode::returnRenderInfo(oxCRenderContext* ctx) {
    if (!render_info_callback || !(options & OX_NODE_RENDER_INFO) || !ctx)
        return;
    oxCViewport* viewport = ctx->getViewport(-1);
    if (!viewport)
        return;
    oxNodeRenderInfo info;
    info.vertex.setCoords(getOwnBoundingBox().getCentre());
    if (viewport->projectVertex(info.vertex, &info.x, &info.y, &info.depth))
        render_info_callback(this, info);
}
