// oxCDatabase: models read once and handed out as pooled instances, the database list file,
// comparing an instance with its model, and the model preview.
#include "oxdatabase.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmorph.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxviewport.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

// Reads each model file once into a hidden master under a hidden group, and lends out duplicates
// of it. A model's index in the record list is stored in data slot 2 of its nodes, which is how
// freeModel finds the pool a node returns to. Index 0 holds a placeholder, so 0 can stand for no
// model. initialize must supply the scene before models can be added; the preview also needs the
// context. showModel borrows the master itself, draws it under a camera of its own and puts it
// back.
bool oxCDatabase::moved_to_front = false;

namespace {

const char* const kGroupName = "dBaseGroup";
const char* const kPlaceholderName = "unknown_nf_dBase";

float length(const oxCVector3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

// clear() is also what creates the placeholder record, so the list has its index 0 from the start.
oxCDatabase::oxCDatabase() {
    clear();
}

oxCDatabase::~oxCDatabase() {
    // This deletes the nodes while the scene is still known, but leaves a fresh placeholder in the
    // list, which the loop below removes.
    clear();
    if (scene)
        scene->unwatch(this);
    for (int i = 0; i < models.count; ++i)
        delete models[i];
    models.count = 0;
}

void oxCDatabase::sceneClearing(oxCScene* s, bool gone) {
    if (s != scene)
        return;
    // The group and the preview camera hang in the scene that is being cleared, so only the
    // records are dropped here and the nodes are left to the scene.
    reset(false);
    if (gone)
        scene = nullptr;
}

void oxCDatabase::initialize(oxCScene* s, oxCRenderContext* ctx) {
    // Only a change of scene moves the watch, so a repeated call with the same scene does not
    // register twice.
    if (scene != s) {
        if (scene)
            scene->unwatch(this);
        if (s)
            s->watch(this);
    }
    scene = s;
    context = ctx;
    initGroup();
    if (context) {
        window = context->createWindow(oxCName("dbWINDOW"));
        if (window) {
            window->setPosition(0, 0, false);
            window->setSize(320, 240, false);
        }
        viewport = context->createViewport(oxCName("dbVIEWPORT"));
    }
    moved_to_front = false;
}

void oxCDatabase::initGroup() {
    // Returning early when the group exists lets addModel call this each time.
    if (!scene || group)
        return;
    group = new (std::nothrow) oxCGroup;
    if (!group)
        return;
    group->rename(oxCName(kGroupName));
    group->setOption(OX_NODE_HIDDEN);
    scene->addChild(group);
}

// Instances in use hang under the scene, not under the cache, so they outlive their record.
// Passing false leaves the master and the cache alone, for the case where the scene disposes of
// them.
void oxCDatabase::deleteRecord(oxDatabaseModel* record, bool deleteNodes) {
    if (!record)
        return;
    if (deleteNodes)
        for (oxCNode* n :
             {static_cast<oxCNode*>(record->master), static_cast<oxCNode*>(record->cache)})
            delete n; // a node leaves its parent as it is deleted
    delete record;
}

void oxCDatabase::clear() {
    reset(true);
}

// Empties the list and puts the placeholder back as its first entry, so that it gets index 0
// again. Masters and caches go before the group, while their parent still exists and they can
// leave it.
void oxCDatabase::reset(bool deleteNodes) {
    for (int i = 0; i < models.count; ++i)
        deleteRecord(models[i], deleteNodes);
    models.count = 0;
    if (auto* placeholder = new (std::nothrow) oxDatabaseModel) {
        placeholder->name.setString(kPlaceholderName);
        if (models.add(placeholder) < 0)
            delete placeholder;
    }
    if (deleteNodes) {
        delete group;
        delete camera;
    }
    group = nullptr;
    camera = nullptr;
    moved_to_front = false;
}

// Null stands both for an index outside the list and for a slot emptied by removeModel, so callers
// need only one test.
oxDatabaseModel* oxCDatabase::recordOf(int index) const {
    return (index >= 0 && index < models.count) ? models[index] : nullptr;
}

const oxDatabaseModel* oxCDatabase::getRecord(int index) const {
    return recordOf(index);
}

// ---- models ------------------------------------------------------------------------------------

uint32_t oxCDatabase::findModel(const oxCName& name) {
    for (int i = 0; i < models.count; ++i)
        if (models[i] && models[i]->name == name)
            return uint32_t(i);
    return uint32_t(-1);
}

uint32_t oxCDatabase::addModel(const oxCName& name) {
    initGroup();
    if (!group)
        return uint32_t(-1);
    // A name already in the list returns its present index, and the file is not read again.
    const uint32_t known = findModel(name);
    if (known != uint32_t(-1))
        return known;

    // Marks where the group ended before reading, both to see whether the script added a node and
    // to know how far to undo.
    oxCNode* before = group->getLastChild();
    bool ok = oxCScript::loadSymbols("oxc_symbols.h", "oxID_", -1);
    {
        oxCScript script;
        ok = ok && script.openRead(name.getString(), false);
        ok = ok && scene->readChildScript(&script, group);
        ok = ok && group->getLastChild() != before; // a script without nodes holds no model
        script.close();
    }
    auto* record = ok ? new (std::nothrow) oxDatabaseModel : nullptr;
    if (!record || models.add(record) < 0) {
        delete record;
        // A model that did not read whole leaves nothing behind in the hidden group.
        while (oxCNode* last = group->getLastChild()) {
            if (last == before)
                break;
            last->unlink();
            delete last;
        }
        return uint32_t(-1);
    }
    // If the script adds several nodes, the last one becomes the master.
    record->master = group->getLastChild();
    record->name = name;
    record->master->setOption(OX_NODE_HIDDEN);
    // getFileName, freeModel and validateAgainstOriginal read this index back from the node, so
    // slot 2 must not be used for anything else.
    record->master->setData(uint32_t(models.count - 1), 2);
    return uint32_t(models.count - 1);
}

bool oxCDatabase::removeModel(const oxCName& name) {
    const uint32_t index = findModel(name);
    if (index == uint32_t(-1) || index == 0)
        return false; // the placeholder stays
    deleteRecord(models[int(index)], true);
    // The slot is emptied rather than closed up: moving later records down would make the indices
    // stored in their nodes point at the wrong model. An instance still in use finds no record
    // here, and freeModel then deletes it.
    models[int(index)] = nullptr;
    return true;
}

oxCNode* oxCDatabase::getOriginal(int index) {
    oxDatabaseModel* r = recordOf(index);
    return r ? r->master : nullptr;
}

// An unknown name gives uint32_t(-1), which becomes -1 as an int and is turned into null by
// recordOf.
oxCNode* oxCDatabase::getOriginal(const oxCName& name) {
    return getOriginal(int(findModel(name)));
}

// The result refers to the name inside the record, so it lasts only as long as the record does.
oxCName& oxCDatabase::getFileName(oxCNode* node) {
    oxDatabaseModel* r = node ? recordOf(int(node->getData(2))) : nullptr;
    // A node of no model answers with the placeholder's name.
    return r ? r->name : models[0]->name;
}

void oxCDatabase::setModelCache(int index, uint32_t value) {
    if (oxDatabaseModel* r = recordOf(index))
        r->cache_setting = value;
}

// ---- instances ----------------------------------------------------------------------------------

void oxCDatabase::moveMapToFront() {
    if (moved_to_front || !scene)
        return;
    oxCMap* map = scene->getMap();
    if (!map || map->getParent() != scene)
        return;
    while (map->getPrev())
        map->swapWithPrev();
    if (group && group->getParent() == scene)
        while (group->getPrev() && group->getPrev() != map)
            group->swapWithPrev();
    moved_to_front = true;
}

// Takes an idle copy from the model's cache and duplicates the master only when the cache is
// empty. The first call makes a copy and raises count to 1; freeModel brings it back and count
// falls to 0; the next call hands out the same node again.
oxCNode* oxCDatabase::getModel(int index) {
    moveMapToFront();
    oxDatabaseModel* r = recordOf(index);
    if (!r || !r->master || !group || !scene)
        return nullptr;
    if (!r->cache) {
        r->cache = new (std::nothrow) oxCGroup;
        if (!r->cache)
            return nullptr;
        r->cache->rename(oxCName("cache"));
        r->cache->setOption(OX_NODE_HIDDEN);
        group->addChild(r->cache);
    }
    if (!r->cache->getFirstChild()) {
        oxCNode* copy = scene->duplicateTree(*r->master);
        if (!copy)
            return nullptr;
        r->cache->addChild(copy);
    }
    oxCNode* instance = r->cache->getFirstChild();
    r->in_use.add(instance);
    // Moves the instance out of the cache, so the next call does not find it there. It must also
    // be shown, since both the master and returned instances are hidden.
    instance->relink(scene);
    instance->clearOption(OX_NODE_HIDDEN);
    ++r->count;
    return instance;
}

oxCNode* oxCDatabase::getModel(const oxCName& name) {
    const uint32_t index = findModel(name);
    return index == uint32_t(-1) ? nullptr : getModel(int(index));
}

void oxCDatabase::freeModel(oxCNode* node) {
    if (!node)
        return;
    // A node with 0 in slot 2 gets the placeholder, which has no cache, and so takes the path at
    // the end that deletes it.
    oxDatabaseModel* r = recordOf(int(node->getData(2)));
    if (r && r->cache) {
        // Clears what a user may have set, so the next borrower does not inherit it. Slot 2 stays,
        // because the node still belongs to this model.
        node->setCollisionObjectMask(0);
        node->setCollisionTargetMask(0);
        node->setData(0, 0);
        node->relink(r->cache);
        node->setOption(OX_NODE_HIDDEN);
        if (oxCAnimator* a = node->getAnimator()) {
            // The update applies the new mode at once, so the node does not wait in the cache in
            // its last animated pose.
            a->setMode(oxANIMATOR_ORIGIN);
            node->update();
        }
        r->in_use.removeAll(node);
        --r->count;
        return;
    }
    // A first child that carries a model index is freed before its parent, so that it can return
    // to its own cache instead of being deleted along with the parent.
    if (oxCNode* child = node->getFirstChild())
        if (child->getData(2) != 0)
            freeModel(child);
    node->unlink();
    delete node;
}

// Walks both trees in step and compares node types only, not names or settings. With repair, each
// pass takes out the first differing node: children light, camera against a master with just
// camera lose the light, and the second pass matches. Nodes that the instance lacks cannot be
// added, so that case returns false.
bool oxCDatabase::validateAgainstOriginal(oxCNode* node, int index, bool repair) {
    oxCNode* master = getOriginal(index);
    if (!node || !master || node->getNodeType() != master->getNodeType())
        return false;
    for (;;) {
        oxCNodeIterator mine, theirs;
        mine.setRootNode(node);
        theirs.setRootNode(master);
        oxCNode* a = mine.findFirst(OX_NODE_TYPE_ANY);
        oxCNode* b = theirs.findFirst(OX_NODE_TYPE_ANY);
        while (a && b && a->getNodeType() == b->getNodeType()) {
            a = mine.findNext();
            b = theirs.findNext();
        }
        if (!a && !b)
            return true;
        if (!repair || !a || a == node)
            return false;
        // The differing node leaves the instance; the walk starts again.
        if (const uint32_t own = a->getData(2))
            validateAgainstOriginal(a, int(own), true);
        freeModel(a);
    }
}

// ---- the list file ------------------------------------------------------------------------------

bool oxCDatabase::readScript(oxCScript* s) {
    if (!s || !oxCScript::loadSymbols("oxc_symbols.h", "oxID_", -1))
        return false;
    // Names are collected first and loaded after the list has been read, so a malformed list adds
    // no models.
    std::vector<std::string> names;
    bool ok = s->readTokenType() == oxTOKEN_SYMBOL && s->readTokenType() == oxTOKEN_OPEN;
    while (ok) {
        const oxTokenType t = s->readTokenType();
        if (t == oxTOKEN_CLOSE)
            break;
        if (t == oxTOKEN_SYMBOL && s->readSymbol() == oxID_MODEL) {
            ok = s->readTokenType() == oxTOKEN_OPEN && s->readTokenType() == oxTOKEN_STRING;
            if (ok)
                names.emplace_back(s->readString());
            // The number must be there, but its value is not read; the count that writeList stores
            // has no effect on loading.
            ok = ok && s->readTokenType() == oxTOKEN_NUMBER && s->readTokenType() == oxTOKEN_CLOSE;
            // A longer list is refused before any model loads.
            if (ok && int(names.size()) > kMaxListEntries) {
                s->printMessage("oxCDatabase::readScript : more than %d models", kMaxListEntries);
                ok = false;
            }
        } else if (t == oxTOKEN_SYMBOL) {
            ok = !s->setError(oxSCRIPTERROR_KEYWORD);
        } else {
            // The end of the file before the closing bracket fails outright; for other stray
            // tokens setError decides whether to read on.
            ok = t != oxTOKEN_END && !s->setError(oxSCRIPTERROR_TOKEN);
        }
    }
    oxCScript::unloadSymbols();
    if (!ok)
        return false;
    // A model that cannot be loaded does not fail the list, and a repeated name just finds the
    // record already there.
    for (const std::string& n : names)
        addModel(oxCName(n.c_str()));
    return true;
}

// The trimmed list leaves out models with no instance in use and writes the number in use; the
// full list writes 1 for each record. The placeholder in the full list does no harm on reading,
// because addModel finds its name already at index 0.
bool oxCDatabase::writeList(oxCScript* s, bool trimmed) {
    if (!s || !oxCScript::loadSymbols("oxc_symbols.h", "oxID_", -1))
        return false;
    bool ok = s->writeSymbol(oxID_DATABASE) && s->writeBegin();
    for (int i = 0; i < models.count; ++i) {
        const oxDatabaseModel* r = models[i];
        if (!r || (trimmed && r->count <= 0))
            continue;
        ok = ok && s->writeSymbol(oxID_MODEL) && s->writeBeginList() &&
             s->writeString("%s", r->name.getString()) && s->writeInt(trimmed ? r->count : 1) &&
             s->writeEnd();
    }
    ok = s->writeEnd() && ok;
    oxCScript::unloadSymbols();
    return ok;
}

bool oxCDatabase::writeScript(oxCScript* s) {
    return writeList(s, false);
}

bool oxCDatabase::writeScriptTrimed(oxCScript* s) {
    return writeList(s, true);
}

// ---- preview ------------------------------------------------------------------------------------

void oxCDatabase::createPreviewCamera() {
    camera = new (std::nothrow) oxCCamera;
    auto* holder = new (std::nothrow) oxCDummy;
    // If either allocation fails both are released, so camera is either null or complete with its
    // holder.
    if (!camera || !holder) {
        delete camera;
        delete holder;
        camera = nullptr;
        return;
    }
    camera->rename(oxCName("dbCamera"));
    camera->setTranslation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
    camera->setRotation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
    camera->setFarZ(100.0f);
    scene->addChild(camera);
    camera->setFlag(OX_CAMERA_OWN_WORLD);
    // The holder has to be the first child, because showModel fetches it with getFirstChild; the
    // light is added later, behind it.
    camera->addChild(holder);
    camera->setFieldOfView(75.0f);
    camera->setTarget(oxCName(""));
    camera->clearFlag(OX_CAMERA_ORBIT);
}

bool oxCDatabase::showModel(uint32_t index, bool spin, float angle, SHOW_DIST_TYPE distanceType,
                            float distance, oxCVector3d position, float time, oxCColour colour,
                            int palette) {
    // Index 0 is the placeholder and has nothing to show. The scene is checked here because
    // createPreviewCamera uses it without a test.
    if (index == 0 || index == uint32_t(-1) || index >= uint32_t(models.count) || !scene ||
        !context || !group)
        return false;
    oxDatabaseModel* r = models[int(index)];
    if (!r || !r->master)
        return false;
    if (!camera)
        createPreviewCamera();
    oxCNode* holder = camera ? camera->getFirstChild() : nullptr;
    if (!holder)
        return false;

    holder->setRotation(oxCVector3d(-15.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    camera->setFieldOfView(75.0f);
    context->setDepthMode(4);
    context->setFiltering(1);
    // Kept so that the caller's window and camera can be selected again after drawing.
    oxCWindow* previousWindow = context->getWindow(-1);
    oxCCamera* previousCamera = scene->getCamera();
    scene->selectCamera(camera);
    context->selectWindow(window);

    oxCNode* model = r->master;
    const oxCVector3d enlarged(1.5f, 1.5f, 1.5f);
    model->setScale(enlarged, OX_TRANSFORM_SET);
    // Looks for the light that an earlier call left under the camera, so it is created only once.
    oxCNodeIterator lights;
    lights.setRootNode(camera);
    auto* light = static_cast<oxCLight*>(lights.findFirst(OX_NODE_TYPE_LIGHT));
    // Only one model may hang under the holder, so one left there goes back to the group first.
    if (oxCNode* earlier = holder->getFirstChild())
        earlier->relink(group);
    model->setScale(enlarged, OX_TRANSFORM_SET);
    model->setPaletteOverride(0);
    model->relink(holder);
    // Brings the model up to date under its new parent before it is measured below.
    model->update();

    switch (distanceType) {
    case SHOW_DIST_DIAGONAL: {
        const oxCBox3d b = model->getBoundingBox();
        // The length of the box diagonal: extents of 3, 4 and 0 give 5.
        r->preview_size = length(b.getMax() - b.getMin());
        break;
    }
    case SHOW_DIST_HEIGHT: {
        const oxCBox3d b = model->getGlobalBoundingBox(false);
        r->preview_size = b.getMaxY() - b.getMinY();
        break;
    }
    case SHOW_DIST_GIVEN:
        r->preview_size = distance;
        break;
    default:
        // A collision radius of 2 gives a size of 3.
        r->preview_size = model->getCollisionBounds().radius * 1.5f;
        break;
    }

    model->clearOption(OX_NODE_HIDDEN);
    if (!light) {
        light = new (std::nothrow) oxCLight;
        if (light)
            camera->addChild(light);
    }
    if (light) {
        light->setTranslation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
        light->setType(OX_LIGHT_POINT);
        light->clearOption(OX_NODE_HIDDEN);
        light->clearFlag(OX_LIGHT_SHADOW);
        light->setState(OX_LIGHT_ON);
        light->setBaseMultiplier(1.5f);
        light->setColour(colour);
        light->update();
    }

    // The offsets grow with the size, so large and small models fill the view alike. A size of 2
    // puts the holder at y -1 and z 8.6, or at y -6 and z 11.8 for a morph node.
    const float s = r->preview_size;
    if (model->getNodeType() == OX_NODE_TYPE_MORPH) {
        static_cast<oxCMorph*>(model)->setLod(0);
        model->setScale(oxCVector3d(7.8f, 7.8f, 7.8f), OX_TRANSFORM_SET);
        holder->setTranslation(oxCVector3d(0.0f, -3.0f * s, 5.9f * s), OX_TRANSFORM_SET);
    } else {
        model->setScale(oxCVector3d(5.6f, 5.6f, 5.6f), OX_TRANSFORM_SET);
        holder->setTranslation(oxCVector3d(0.0f, -0.5f * s, 4.3f * s), OX_TRANSFORM_SET);
    }

    model->setTranslation(position, OX_TRANSFORM_SET);
    model->clearOption(OX_NODE_ON_GROUND);
    // Spinning takes the angle from the animator clock, 26 per unit of time, and ignores the angle
    // passed in. It is read before the clock is changed below, so the turn goes on even when the
    // pose is held at a given time.
    const float turn = spin ? oxCAnimator::getTime() * 26.0f : angle;
    model->setRotation(oxCVector3d(0.0f, turn, 0.0f), OX_TRANSFORM_SET);
    // With -2 the override stays at the 0 set above.
    if (palette != -2)
        model->setPaletteOverride(palette);

    oxCNodeIterator all;
    all.setRootNode(camera);
    for (oxCNode* n = all.findFirst(OX_NODE_TYPE_ANY); n; n = all.findNext())
        n->setShadowMode(oxSHADOW_NONE);

    const float savedTime = oxCAnimator::getTime();
    // The clock is shared, so it is moved only for the two updates that fix the pose and is put
    // back before rendering. A time of -1 uses the running clock.
    if (time != -1.0f)
        oxCAnimator::setTime(time, false);
    scene->setGridMode(0);
    camera->update();
    model->update();
    if (time != -1.0f)
        oxCAnimator::setTime(savedTime, false);

    context->setClipping(1, 255);
    scene->render(context);

    model->setScale(enlarged, OX_TRANSFORM_SET);
    scene->selectCamera(previousCamera);
    context->selectWindow(previousWindow);
    // The light stays under the camera for the next call, so it is switched off and hidden to keep
    // it out of the normal scene.
    if (light) {
        light->setOption(OX_NODE_HIDDEN);
        light->setState(OX_LIGHT_OFF);
    }
    model->setOption(OX_NODE_HIDDEN);
    // The master returns to the hidden group, where getModel can go on duplicating it.
    model->relink(group);
    return true;
}
