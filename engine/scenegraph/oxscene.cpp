// oxCScene: construction and clearing, the node-name table, name translation for script
// reading, settings, and the registration of nodes for collision detection.
#include "oxscene.h"

#include "oxcallbackqueue.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxscriptblock.h"
#include "oxshadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Puts every setting into a drawable default state before the scene joins the list of live scenes
// on the last line. Members not named here, such as the time-of-day strengths, the clock rate and
// the flag word, take their defaults from the class declaration.
oxCScene::oxCScene()
    : ambient_colour(0, 0, 0, 255), reflection_colour(65, 85, 105, 255),
      shadow_colour(75, 75, 75, 255), overlay_colour(0, 0, 0, 255) {
    // The name under which child scripts refer to the scene, as reading a scene names it.
    name.setString("scene");
    options |= OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION;
    fog.colour = oxCColour(0, 0, 0, 255);
    grid.minorAbove = oxCColour(64, 64, 64, 255);
    grid.majorAbove = oxCColour(192, 192, 192, 255);
    grid.minorBelow = oxCColour(0, 0, 64, 255);
    grid.majorBelow = oxCColour(0, 0, 192, 255);
    grid.mode = OX_GRID_DEFAULT;
    const oxCColour fogSlots[4] = {oxCColour(0, 0, 0, 255), oxCColour(255, 128, 128, 255),
                                   oxCColour(255, 255, 255, 255), oxCColour(255, 128, 0, 255)};
    const oxCColour ambientSlots[4] = {oxCColour(64, 64, 64, 255), oxCColour(128, 128, 128, 255),
                                       oxCColour(192, 192, 192, 255),
                                       oxCColour(128, 128, 128, 255)};
    // Reflection and shadow start with the same colour in all four slots, equal to the scene's own
    // defaults above; only fog and ambient differ by time of day.
    for (int i = 0; i < 4; ++i) {
        tod_fog[i] = fogSlots[i];
        tod_ambient[i] = ambientSlots[i];
        tod_reflection[i] = oxCColour(65, 85, 105, 255);
        tod_shadow[i] = oxCColour(75, 75, 75, 255);
    }
    physics.clear(oxCPhysicsSystem::kClearAll);
    // Midday, through the same reduction as setClock: 43200 is below 86400, so fmod leaves it
    // unchanged.
    time_of_day = float(std::fmod(43200.0, double(kDayLength)));
    // From here on forgetCamera and forgetLight reach this scene, so the destructor has to take
    // the pointer out again.
    liveScenes().push_back(this);
}

// The watcher list is emptied before the calls, so that clear below finds nobody to tell and each
// watcher hears of the end once, with gone set. The loop runs over a copy because a watcher may
// call unwatch from inside the call.
oxCScene::~oxCScene() {
    const std::vector<oxCSceneWatcher*> told = watchers;
    watchers.clear();
    for (oxCSceneWatcher* w : told)
        w->sceneClearing(this, true);
    // The scene is still among the live scenes while its nodes are deleted, so a camera or light
    // destroyed here can still be forgotten by it.
    clear();
    std::erase(liveScenes(), this);
}

// Null is ignored and a second registration does nothing, so a watcher is told once per clear and
// one unwatch is enough to remove it.
void oxCScene::watch(oxCSceneWatcher* watcher) {
    if (watcher && std::find(watchers.begin(), watchers.end(), watcher) == watchers.end())
        watchers.push_back(watcher);
}

void oxCScene::unwatch(oxCSceneWatcher* watcher) {
    std::erase(watchers, watcher);
}

// A static inside the function is built at first use, so a scene constructed during static
// initialisation finds the list ready.
std::vector<oxCScene*>& oxCScene::liveScenes() {
    static std::vector<oxCScene*> scenes;
    return scenes;
}

// Only the address is compared and the camera itself is never read, so this may be called while it
// is being destroyed.
void oxCScene::forgetCamera(const oxCCamera* camera) {
    for (oxCScene* scene : liveScenes())
        if (scene->selected_camera == camera)
            scene->selected_camera = nullptr;
}

void oxCScene::forgetLight(const oxCLight* light) {
    for (oxCScene* scene : liveScenes())
        if (scene->sun_light == light)
            scene->sun_light = nullptr;
}

// The order matters: watchers hear first, while the nodes still exist; then the pointers to nodes
// are dropped, the nodes are deleted, and the resources go last, after the nodes that may refer to
// them.
void oxCScene::clear() {
    const std::vector<oxCSceneWatcher*> told = watchers; // a watcher may stop watching
    for (oxCSceneWatcher* w : told)
        w->sceneClearing(this, false);
    // Both pointers to the sun light are dropped before deleteChildren, which may delete the light
    // they point to.
    oxCShadow::setSunLight(nullptr);
    sun_light = nullptr;
    clearSplashes();
    // Transparencies that no frame drew.
    for (int i = 0; i < transparencies.count; ++i)
        delete transparencies[i];
    // The records were deleted just above, so resetting the count is enough. The trail generators
    // are not owned by the scene and are only dropped from the list.
    transparencies.count = 0;
    trails.count = 0;
    clearTranslations();
    map = nullptr;
    deleteChildren(); // unlinking removes the names and collision registrations
    clearTeamPalettes();
    physics.clear(oxCPhysicsSystem::kClearAll);
    deleteResources();
    node_names.clear();
    node_versions.clear();
    selected_camera = nullptr;
    map = nullptr;
}

// ---- nodes -------------------------------------------------------------------------------------

oxCNode* oxCScene::findNode(const oxCName& nodeName) {
    oxCNodeIterator it;
    it.setRootNode(this);
    return it.findFirst(nodeName.getString());
}

oxCNode* oxCScene::findScriptParent(const oxCName& nodeName) {
    const char* text = nodeName.getString();
    // findNode answers the first node in tree order: the scene itself for its own name, the
    // first of several that share one, and a pattern for a name with wildcards.
    if (!script_nodes.empty() && !(nodeName == name) && !std::strpbrk(text, "*?") &&
        node_names.isUnique(text)) {
        // A unique name may belong to a node that was in the scene before this script began. It is
        // then missing from the map, and the tree walk below finds it.
        const auto it = script_nodes.find(text);
        if (it != script_nodes.end())
            return it->second;
    }
    return findNode(nodeName);
}

// A later node of the same name replaces the earlier entry. That does no harm to findScriptParent,
// which uses the map only for names that one node alone bears.
void oxCScene::noteScriptNode(oxCNode* node) {
    if (node)
        script_nodes[node->getName().getString()] = node;
}

// The pointer is compared as well as the name, because another node of the same name may have
// taken over the entry, and that one must stay.
void oxCScene::forgetScriptNode(oxCNode* node, const oxCName& nodeName) {
    const auto it = script_nodes.find(nodeName.getString());
    if (it != script_nodes.end() && it->second == node)
        script_nodes.erase(it);
}

// The entry is stored under the old name, so the old name is needed to find it. The node is not
// entered under its new name; findScriptParent then reaches it by the tree walk.
void oxCScene::noteRename(oxCNode* node, const oxCName& oldName) {
    ++lookup_changes;
    if (!script_nodes.empty())
        forgetScriptNode(node, oldName);
}

// The version is held only when the table accepted the name, and removeNodeName releases it only
// when the table gave one up. This keeps the two tables in step, which makeUniqueNodeName relies
// on.
void oxCScene::addNodeName(oxCName* nodeName) {
    if (nodeName && node_names.add(nodeName->getString()) >= 0)
        node_versions.hold(*nodeName);
}

void oxCScene::removeNodeName(oxCName* nodeName) {
    if (nodeName && node_names.remove(nodeName->getString()))
        node_versions.release(*nodeName);
}

// The node must still bear the name it was noted under, since the script map is searched by that
// name. In the targeting list its entry is set to null rather than removed, so the positions of
// the others do not shift under a loop that is walking them.
void oxCScene::forgetNode(oxCNode* node) {
    ++lookup_changes;
    // A contact waiting to be reported names a node the host may free before it is made.
    oxCCallbackQueue::forget(node);
    if (node == map)
        map = nullptr;
    if (!script_nodes.empty())
        forgetScriptNode(node, node->getName());
    // Only filled while an update runs; a node that leaves meanwhile is passed over.
    for (int i = 0; i < targeting_nodes.count; ++i)
        if (targeting_nodes[i] == node)
            targeting_nodes[i] = nullptr;
}

// Does nothing when there is no weather node or when it has no sibling after it. Otherwise the
// node is unlinked first, since it has to leave its old place before it can be appended.
void oxCScene::optimize() {
    oxCNodeIterator it;
    it.setRootNode(this);
    oxCNode* weather = it.findFirst(OX_NODE_TYPE_WEATHER);
    if (!weather || !weather->getNext())
        return;
    weather->unlink();
    oxCNode::addChild(weather);
}

// The downcast rests on the node type alone: whatever reports the map type must be an oxCMap. A
// null result stays null through the cast.
void oxCScene::refreshMap() {
    oxCNodeIterator it;
    it.setRootNode(this);
    map = static_cast<oxCMap*>(it.findFirst(OX_NODE_TYPE_MAP));
}

// ---- names -------------------------------------------------------------------------------------

void oxCScene::makeUniqueName(oxSceneTranslationType type, const oxCName& nodeName,
                              oxCName& result) {
    const oxCName source = nodeName; // result may be the same object as nodeName
    result = source;
    // An empty name becomes "1" even when the kind's uniqueness flag is off; only an unknown kind,
    // handled below, gets its empty name back.
    if (result.isEmpty())
        result.setString("1");
    uint32_t flag = 0;
    switch (type) {
    case OX_TRANSLATE_TEXTURE:
        flag = OX_SCENE_UNIQUE_TEXTURES;
        break;
    case OX_TRANSLATE_MATERIAL:
        flag = OX_SCENE_UNIQUE_MATERIALS;
        break;
    case OX_TRANSLATE_MESH:
        flag = OX_SCENE_UNIQUE_MESHES;
        break;
    case OX_TRANSLATE_KEYFRAME_LIST:
        flag = OX_SCENE_UNIQUE_KEYFRAME_LISTS;
        break;
    // Node names are made unique whatever the scene's flags say, and by a direct computation
    // instead of the step-by-step search used for resources.
    case OX_TRANSLATE_NODE:
        makeUniqueNodeName(result);
        return;
    default:
        result = source;
        return;
    }
    // With the flag clear the name is kept even if it clashes. The search also ends when the
    // version cannot be raised further, and the result may then still be a name in use.
    if (flags & flag)
        while (registryHolds(type, result))
            if (!result.incVersion())
                break;
}

void oxCScene::makeUniqueNodeName(oxCName& name) {
    if (node_names.find(name.getString()) < 0 ||
        (name.hasSuffix() && name.getSuffixValue() == INT32_MAX))
        return; // free, or a version that cannot be raised
    // The answer of the upward search, base1, base2, ... from the name's own version: the lowest
    // free version, or where the digits stop fitting the last that fits (held, as the search
    // would leave it), or the name as it is when not even the next version fits.
    const int32_t next = name.hasSuffix() ? name.getSuffixValue() + 1 : 1;
    // Finds the largest version whose digits fit behind the base. With room for 3 digits the loop
    // gives 9, 99, 999; with no room it stays 0. Ten digits would give 9999999999, which needs the
    // 64-bit type and is then cut to INT32_MAX.
    const int baseLength = name.getBaseLength();
    int64_t widest = 0;
    for (int digits = oxCName::kMaxLength - baseLength; digits > 0 && widest <= INT32_MAX; --digits)
        widest = widest * 10 + 9;
    if (widest > INT32_MAX)
        widest = INT32_MAX;
    // With room for one digit, a name at version 9 would need 10, which is above 9, so the name is
    // left as it is.
    if (next > widest)
        return;
    // For example, if a base holds versions 1, 2 and 4, a clashing name at version 2 starts at 3
    // and gets 3, while one at version 4 starts at 5 and gets 5.
    const int64_t free =
        node_versions.lowestFree(std::string_view(name.getString(), size_t(baseLength)), next);
    name.setVersion(int32_t(free <= widest ? free : widest));
}

void oxCScene::addTranslation(oxSceneTranslationType type, const oxCName& nodeName,
                              oxCName& result) {
    // The copy keeps the original name for the comparison and the record, even if result is the
    // same object as nodeName.
    const oxCName source = nodeName;
    makeUniqueName(type, source, result);
    if (result == source)
        return;
    // Both copies are made before any list is touched, so a failed allocation leaves the three
    // lists with equal lengths.
    oxCName* from = new (std::nothrow) oxCName(source);
    oxCName* to = new (std::nothrow) oxCName(result);
    if (!from || !to) {
        delete from;
        delete to;
        return;
    }
    // The three lists are parallel: entry i of each describes one rename. The scene owns the two
    // name objects until clearTranslations.
    translation_types.add(type);
    translation_sources.add(from);
    translation_targets.add(to);
}

void oxCScene::translateName(oxSceneTranslationType type, const oxCName& nodeName,
                             oxCName& result) {
    // The kind has to match too, so a renamed mesh does not affect a texture of the same name. If
    // one name was renamed twice, the earliest record wins.
    for (int i = 0; i < translation_types.count; ++i) {
        if (translation_types[i] == type && *translation_sources[i] == nodeName) {
            result = *translation_targets[i];
            return;
        }
    }
    result = nodeName;
}

oxCName oxCScene::takeName(oxCScript* script, oxSceneTranslationType type, const char* kind,
                           const oxCName& read) {
    // Without a reading scene the name stays equal to the one read, and the plain message is
    // printed.
    oxCName unique = read;
    if (oxCScene* scene = ofScript(script))
        scene->addTranslation(type, read, unique);
    if (unique == read)
        script->printMessage("reading %s %s", kind, unique.getString());
    else
        script->printMessage("reading %s %s renamed %s", kind, read.getString(),
                             unique.getString());
    return unique;
}

bool oxCScene::readName(oxCScript* script, oxSceneTranslationType type, const char* kind,
                        oxCName& name) {
    // Read into a local first, so the caller's name is unchanged when the read fails.
    oxCName read;
    if (!oxblock::readName(script, read))
        return false;
    name = takeName(script, type, kind, read);
    return true;
}

bool oxCScene::readReference(oxCScript* script, oxSceneTranslationType type, oxCName& name) {
    oxCName read;
    if (!oxblock::readName(script, read))
        return false;
    // This value stands when no scene is reading. A rename is seen only once it has been recorded,
    // so a reference read before the block it names keeps the name as read.
    name = read;
    if (oxCScene* scene = ofScript(script))
        scene->translateName(type, read, name);
    return true;
}

void oxCScene::clearTranslations() {
    for (int i = 0; i < translation_sources.count; ++i) {
        delete translation_sources[i];
        delete translation_targets[i];
    }
    translation_types.count = 0;
    translation_sources.count = 0;
    translation_targets.count = 0;
}

bool oxCScene::readChildScript(oxCScript* script, oxCNode* childParent) {
    // The parent is set before the flag that makes getRCSParent return it. The flag is cleared
    // whether or not the read succeeds. Calls must not be nested, because the inner one would
    // replace the parent and end the mode for the outer one.
    rcs_parent = childParent;
    setFlag(OX_SCENE_CHILD_SCRIPT);
    const bool ok = readScript(script);
    clearFlag(OX_SCENE_CHILD_SCRIPT);
    return ok;
}

bool oxCScene::writeChildScript(oxCScript* script, oxCNode* node) {
    rcs_parent = node;
    setFlag(OX_SCENE_CHILD_SCRIPT);
    const bool ok = writeScript(script);
    clearFlag(OX_SCENE_CHILD_SCRIPT);
    return ok;
}

oxCNode* oxCScene::getRCSParent() const {
    // The pointer is not reset after a child script, so the flag decides whether it still counts.
    return (flags & OX_SCENE_CHILD_SCRIPT) ? rcs_parent : nullptr;
}

// ---- settings -----------------------------------------------------------------------------------

void oxCScene::setAmbientColour(const oxCColour& c) {
    // Setting the same colour again returns early, so a caller may do so every frame without
    // making the terrain relight.
    if (c == ambient_colour)
        return;
    ambient_colour = c;
    if (map)
        map->invalidateLighting();
}

void oxCScene::setGridSpacing(float halfExtent, float step, int majorInterval) {
    grid.halfExtent = halfExtent;
    grid.step = step;
    grid.majorInterval = majorInterval;
}

void oxCScene::getGridSpacing(float& halfExtent, float& step, int& majorInterval) const {
    halfExtent = grid.halfExtent;
    step = grid.step;
    majorInterval = grid.majorInterval;
}

void oxCScene::setGridColours(const oxCColour& minorAbove, const oxCColour& majorAbove,
                              const oxCColour& minorBelow, const oxCColour& majorBelow) {
    grid.minorAbove = minorAbove;
    grid.majorAbove = majorAbove;
    grid.minorBelow = minorBelow;
    grid.majorBelow = majorBelow;
}

void oxCScene::getGridColours(oxCColour* minorAbove, oxCColour* majorAbove, oxCColour* minorBelow,
                              oxCColour* majorBelow) const {
    // A caller passes null for each colour it does not want.
    if (minorAbove)
        *minorAbove = grid.minorAbove;
    if (majorAbove)
        *majorAbove = grid.majorAbove;
    if (minorBelow)
        *minorBelow = grid.minorBelow;
    if (majorBelow)
        *majorBelow = grid.majorBelow;
}

void oxCScene::setTODFogColour(int slot, const oxCColour& c) {
    // A slot out of range is dropped here, not turned into slot 0 as the getters do, so a wrong
    // index cannot overwrite slot 0.
    if (slot >= 0 && slot < 4)
        tod_fog[slot] = c;
}

void oxCScene::setTODAmbientColour(int slot, const oxCColour& c) {
    if (slot >= 0 && slot < 4)
        tod_ambient[slot] = c;
}

void oxCScene::setTODReflectionColour(int slot, const oxCColour& c) {
    if (slot >= 0 && slot < 4)
        tod_reflection[slot] = c;
}

void oxCScene::setTODShadowColour(int slot, const oxCColour& c) {
    if (slot >= 0 && slot < 4)
        tod_shadow[slot] = c;
}

void oxCScene::setTODReflectionStrength(int slot, float strength) {
    if (slot >= 0 && slot < 4)
        tod_strength[slot] = strength;
}

void oxCScene::setClock(float seconds) {
    // For example, 90000 becomes 3600, and -3600 stays -3600 because fmod keeps the sign.
    time_of_day = float(std::fmod(double(seconds), double(kDayLength)));
}

// ---- collision registration ---------------------------------------------------------------------

namespace {

// The node's place in a collision list, which holds it once. Searched from the end: the node that
// leaves is most often the last to have come (a shot, made a target with its owner's bit and
// unmade as it is launched), and the lists are as long as the units are many.
int placeIn(const oxCList<oxCNode*>& list, const oxCNode* node) {
    for (int i = list.count - 1; i >= 0; --i)
        if (list[i] == node)
            return i;
    // The callers below search only when the node's option bit says it is in the list, so they
    // count on finding it.
    return -1;
}

} // namespace

void oxCScene::updateCollisionNode(oxCNode* node, bool registering) {
    if (!node)
        return;
    // The option bits record which lists hold the node, so membership is known without a search. A
    // reference is taken so that the changes below reach the node itself; bits and lists must
    // change together.
    uint32_t& opts = node->options;
    if (registering) {
        // Objects and targets are handled independently, since a node may be in both lists. When
        // the bit and the mask already agree nothing happens, so calling again with unchanged
        // masks adds no duplicate.
        if (opts & OX_NODE_IN_COLLISION_OBJECTS) {
            if (node->collision_object_mask == 0) {
                collision_objects.removeAt(placeIn(collision_objects, node));
                node->collision_contacts.count = 0;
                opts &= ~uint32_t(OX_NODE_IN_COLLISION_OBJECTS);
            }
        } else if (node->collision_object_mask != 0) {
            collision_objects.add(node);
            opts |= OX_NODE_IN_COLLISION_OBJECTS;
        }
        if (opts & OX_NODE_IN_COLLISION_TARGETS) {
            if (node->collision_target_mask == 0) {
                collision_targets.removeAt(placeIn(collision_targets, node));
                node->collision_contacts.count = 0;
                opts &= ~uint32_t(OX_NODE_IN_COLLISION_TARGETS);
            }
        } else if (node->collision_target_mask != 0) {
            collision_targets.add(node);
            opts |= OX_NODE_IN_COLLISION_TARGETS;
        }
        return;
    }
    // Unregistering goes by the option bits and ignores the masks, so the node leaves even while
    // its masks are still set. A node in neither list passes through unchanged.
    if (opts & OX_NODE_IN_COLLISION_OBJECTS) {
        collision_objects.removeAt(placeIn(collision_objects, node));
        node->collision_contacts.count = 0;
        opts &= ~uint32_t(OX_NODE_IN_COLLISION_OBJECTS);
    }
    // Runs after the removal from the objects, so the sweep over the remaining objects no longer
    // visits the node itself.
    if (opts & OX_NODE_IN_COLLISION_TARGETS) {
        collision_targets.removeAt(placeIn(collision_targets, node));
        node->collision_contacts.count = 0;
        opts &= ~uint32_t(OX_NODE_IN_COLLISION_TARGETS);
        // The objects that met it keep no pointer to a node that may be deleted next.
        for (int i = 0; i < collision_objects.count; ++i)
            collision_objects[i]->collision_contacts.removeAll(node);
    }
}
