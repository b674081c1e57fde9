// cam_list and camEvent: the level's ring of cameras and its camera events. See camlist.h.
#include "shell/camlist.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxnodeiterator.h"
#include "oxpath.h"
#include "oxscene.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "oxlockstep.h"

// Holds the level's cameras in a circular list and its named views in three event lists, and moves
// the player's view between them. The ring's head is the camera in use; switching moves the head,
// then selects the new camera or starts its flight. readScript passes entries to addEvent, which
// files them by name and poses the head camera as it goes, so cameras must be in the ring
// beforehand for the view to follow. setUpIntroFlight then turns the intro points into two paths,
// and updateIntroFlight takes the camera off them. The flag below is static, so it blocks
// switching for all lists at once.
bool cam_list::switchingAllowed = true;

namespace {

poNDynCreate::factory<cam_list> camListFactory("cam_list");
poNDynCreate::factory<camEvent> camEventFactory("camEvent");

// Symbols of the level script's camera block ("qedt_sym.h").
constexpr int kCameraEntrySymbol = 174;

// The view of a level script without a start event.
const oxCVector3d kDefaultStart(128.0f, 4.0f, 128.0f);

// The caller owns the copy and frees it with delete[]. The text must not be null; the n + 1 bytes
// take the terminator along.
char* copyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// Adds the value at the end to grow the list by one, then shifts the tail up from the back. For
// [a, b] and index 0 the list goes [a, b, v], [a, a, b], [v, a, b]. An index equal to the old
// count just appends. The value must not be a reference into the list, since the shift would
// overwrite it.
template <class T> void insertAt(oxCList<T>& list, int index, const T& value) {
    list.add(value);
    for (int i = list.count - 1; i > index; --i)
        list[i] = list[i - 1];
    list[index] = value;
}

bool isFinite(const oxCVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The scene the level's paths go into.
oxCScene* levelScene(camera* player) {
    // The camera's own scene comes first. The engine's scene serves when there is no camera or its
    // node is not in a scene, and the result can still be null.
    if (player)
        if (oxCScene* scene = player->getCameraNode()->getScene())
            return scene;
    return the3dEngine ? the3dEngine->scene : nullptr;
}

// The time written after "intro", rounded to one decimal; 0 when there is none.
float introTime(const char* name) {
    // "intro" itself has five letters, so a time needs at least a sixth character.
    const size_t length = name ? std::strlen(name) : 0;
    if (length <= 5)
        return 0.0f;
    const char* text = name + 5;
    float value = 0.0f;
    // from_chars ignores the locale and stops at the first character that does not fit: "intro7b"
    // gives 7, while "introduction" gives an error and so 0. It also accepts "inf" and "nan",
    // hence the finite test below.
    const auto [end, error] = std::from_chars(text, name + length, value);
    if (error != std::errc() || end == text || !std::isfinite(value))
        return 0.0f;
    // "intro12.34" becomes 123.4, then 123, then 12.3.
    return std::round(value * 10.0f) / 10.0f;
}

// The next token must be a number; its value.
bool readNumber(oxCScript* script, float& out) {
    if (script->readTokenType() != oxTOKEN_NUMBER)
        return false;
    out = script->readFloat();
    return std::isfinite(out);
}

// One camera entry after its symbol: ( "name" px py pz rx ry rz [tx ty tz] ).
camEvent* readEntry(oxCScript* script) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_STRING)
        return nullptr;
    // Copied before further tokens are read, so the name does not depend on how long the script
    // keeps its string. From here on each path must reach the delete[] below.
    char* name = copyText(script->readString());
    float v[9] = {};
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i)
        ok = readNumber(script, v[i]);
    // The token after the six numbers decides: a closing bracket means no target, so v[6] to v[8]
    // stay 0, and a number starts the target. A failed read is turned into the end token, which
    // matches neither case and leads to null.
    oxTokenType next = ok ? script->readTokenType() : oxTOKEN_END;
    if (ok && next == oxTOKEN_NUMBER) {
        // The type of this token has already been read above, so its value is taken directly;
        // readNumber would go on to the following token.
        v[6] = script->readFloat();
        ok = std::isfinite(v[6]) && readNumber(script, v[7]) && readNumber(script, v[8]);
        next = ok ? script->readTokenType() : oxTOKEN_END;
    }
    camEvent* event = nullptr;
    if (ok && next == oxTOKEN_CLOSE)
        event = new camEvent(name, oxCVector3d(v[0], v[1], v[2]), oxCVector3d(v[3], v[4], v[5]),
                             oxCVector3d(v[6], v[7], v[8]), 0.0f);
    delete[] name;
    return event;
}

} // namespace

// ---- camEvent -----------------------------------------------------------------------------------

camEvent::camEvent() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

camEvent::camEvent(const char* eventName, const oxCVector3d& position, const oxCVector3d& rotation,
                   const oxCVector3d& target, float seconds)
    : position(position), rotation(rotation), target(target), seconds(seconds),
      name(copyText(eventName ? eventName : "")) {}

// The name is copied as text, not as a pointer, because both events delete their own name.
camEvent::camEvent(const camEvent& other)
    : poCPersistence(other), position(other.position), rotation(other.rotation),
      target(other.target), seconds(other.seconds), name(copyText(other.getName())) {}

camEvent::~camEvent() {
    delete[] name;
}

const oxCVector3d& camEvent::getViewPoint() const {
    // A target of exactly (0, 0, 0) counts as not given, so a view cannot be aimed at the origin
    // by its target.
    return target.isZero() ? position : target;
}

oxCVector3d camEvent::pointAhead(float distance) const {
    oxCVector3d view;
    // The direction comes from the x and y angles; rotation.z has no influence on the point.
    view.fromAngles(rotation.x, rotation.y);
    return position + view * distance;
}

void camEvent::serialize(poCArchive& archive, bool loading) {
    // The record is the name's length, its bytes without a terminator, three vectors and the time.
    // Both directions must keep this order. getName turns a null name into "", which is written as
    // length 0 with no bytes.
    int32_t length = loading ? 0 : int32_t(std::strlen(getName()));
    archive.serialize(length, loading);
    if (loading) {
        // Tested before the allocation, so a damaged length cannot ask for a huge buffer. The
        // event keeps its old name in that case.
        if (length < 0 || !archive.checkCount(uint64_t(length), 1, "camEvent name"))
            return archive.fail("camEvent: a name of %d bytes", length);
        // The trailing () zeroes the buffer, and the extra byte therefore terminates the name,
        // which is stored without its terminator.
        char* text = new char[size_t(length) + 1]();
        if (length > 0)
            archive.serialize(text, 1, uint32_t(length), true);
        delete[] name;
        name = text;
    } else if (length > 0) {
        archive.serialize(name, 1, uint32_t(length), false);
    }
    archive.serialize(position, loading);
    archive.serialize(rotation, loading);
    archive.serialize(target, loading);
    archive.serialize(seconds, loading);
    // Infinities and NaN would spread through later camera and path calculations, so they fail the
    // archive here. After an earlier failure the values mean nothing and are not tested.
    if (loading && !archive.isFailed() &&
        (!isFinite(position) || !isFinite(rotation) || !isFinite(target) ||
         !std::isfinite(seconds)))
        archive.fail("camEvent %s: a value that is not a number", getName());
}

// ---- the ring -----------------------------------------------------------------------------------

cam_list::cam_list() = default;

// The two intro paths are left alone because the scene owns them.
cam_list::~cam_list() {
    clear();
    deleteEvents();
}

void cam_list::addSceneCameras(oxCNode* root, int attachment) {
    if (!root)
        return;
    // The cameras add nodes of their own to the scene: collect first.
    std::vector<oxCCamera*> nodes;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_CAMERA); n; n = walk.findNext())
        nodes.push_back(static_cast<oxCCamera*>(n));
    for (oxCCamera* node : nodes)
        addCamera(new camera(node, attachment));
}

void cam_list::addCamera(camera* cam) {
    if (!cam)
        return;
    // The ring has no null ends: a single element is its own neighbour on both sides. Inserting
    // just before the head is the same as appending, so with A, B and head A, a new C goes between
    // B and A.
    auto* element = new ringElement{cam, nullptr, nullptr};
    if (!head) {
        element->previous = element->next = element;
        head = element;
        cam->select();
    } else {
        element->previous = head->previous;
        element->next = head;
        head->previous->next = element;
        head->previous = element;
    }
    // The first camera with attachment 0 becomes home and takes over the head, even from a camera
    // already selected. Later additions then go before this new head: with A and B attached
    // elsewhere, C as home and D added last, the order from the head is C, A, B, D.
    if (!home && cam->getAttachment() == 0) {
        home = head = element;
        cam->select();
    }
    ++cameraCount;
}

// Takes the element out and frees it together with its camera, but selects nothing. When the head
// goes, the caller has to select the new one, as removeHead does. A removed home is not replaced
// until addCamera gets another camera with attachment 0.
void cam_list::unlink(ringElement* element) {
    if (element == home)
        home = nullptr;
    // The last element points to itself; relinking it would leave the head on freed memory.
    if (element->next == element) {
        head = nullptr;
    } else {
        element->previous->next = element->next;
        element->next->previous = element->previous;
        if (element == head)
            head = element->next;
    }
    --cameraCount;
    // A flight ends with its camera.
    if (element->cam->isFlightValid())
        switchingAllowed = true;
    delete element->cam;
    delete element;
}

void cam_list::removeHead() {
    if (!head)
        return;
    unlink(head);
    if (head)
        head->cam->select();
}

bool cam_list::removeCamera(camera* cam) {
    ringElement* e = head;
    // The count bounds the walk, because following next in a ring never reaches null.
    for (int i = 0; e && i < cameraCount; ++i, e = e->next) {
        if (e->cam != cam)
            continue;
        if (e == head)
            removeHead();
        else
            unlink(e);
        // The element has been freed, so the walk must end here and not read its next pointer.
        return true;
    }
    return false;
}

void cam_list::clear() {
    // Each round selects the next camera before that one is deleted in turn, so the remaining
    // cameras' nodes must still exist. The loop ends when unlink sets the head to null.
    while (head)
        removeHead();
}

camera* cam_list::getCamera() const {
    return head ? head->cam : nullptr;
}

camera* cam_list::getHomeCamera() const {
    return home ? home->cam : nullptr;
}

// The old element comes in as a parameter because the head is overwritten before the flight needs
// the camera it starts from.
const char* cam_list::switchTo(ringElement* to, ringElement* from, bool fly) {
    head = to;
    if (fly)
        to->cam->flyFrom(*from->cam);
    else
        to->cam->select();
    return to->cam->getCameraNode()->getName().getString();
}

const char* cam_list::previousCamera(bool fly) {
    if (!switchingAllowed || !head)
        return nullptr;
    return switchTo(head->previous, head, fly);
}

const char* cam_list::nextCamera(bool fly) {
    if (!switchingAllowed || !head)
        return nullptr;
    return switchTo(head->next, head, fly);
}

const char* cam_list::homeCamera(bool fly) {
    if (!switchingAllowed || !home)
        return nullptr;
    if (fly)
        return switchTo(home, head, true);
    head = home;
    camera& cam = *home->cam;
    oxCCamera* node = cam.getCameraNode();
    // When a cut-scene has ended, the view goes on from its camera's last pose.
    oxCScene* scene = node->getScene();
    oxCCamera* shown = scene ? scene->getCamera() : nullptr;
    // The pose is taken over if the scene is showing another camera whose parent is a movie node.
    // In other cases the home camera keeps its own pose.
    oxCNode* parent = shown && shown != node ? shown->getParent() : nullptr;
    if (parent && parent->getNodeType() == OX_NODE_TYPE_MOVIE) {
        // The movie is updated before its child, so that the camera's position and rotation are
        // read from the movie's current state.
        parent->update();
        shown->update();
        node->setTranslation(shown->getPosition(), OX_TRANSFORM_SET);
        node->setRotation(shown->getRotation(), OX_TRANSFORM_SET);
        cam.recentre();
    }
    // Selected last, when the pose is final, so the view does not show the home camera's old place
    // first.
    cam.select();
    return node->getName().getString();
}

void cam_list::resetCamerasToHome() {
    ringElement* e = head;
    for (int i = 0; e && i < cameraCount; ++i, e = e->next)
        e->cam->returnHome();
}

// snprintf cuts the text to the size and terminates it. A home camera named "main" in autopilot
// gives "main [STD] [AUTOPILOT]".
void cam_list::getStatus(char* out, int size) const {
    if (!out || size <= 0)
        return;
    const camera* cam = getCamera();
    if (!cam) {
        std::snprintf(out, size_t(size), "No Camera");
        return;
    }
    // The free-flight flag of the first mark is never set in the game.
    std::snprintf(out, size_t(size), "%s%s%s%s", cam->getCameraNode()->getName().getString(), "",
                  head == home ? " [STD]" : "", cam->isAutopilot() ? " [AUTOPILOT]" : "");
}

// ---- bookmarks ----------------------------------------------------------------------------------

void cam_list::storeBookmark(int n) {
    camera* cam = getCamera();
    if (n < 0 || n >= kBookmarks || !cam)
        return;
    // Stores the point looked at, not the camera's own position. A look-at point of exactly (0, 0,
    // 0) reads back as an empty bookmark.
    bookmarks[n] = cam->getLookAtPoint();
    trace("Stored Bookmark %d", n);
}

void cam_list::gotoBookmark(int n) {
    camera* cam = getCamera();
    if (n < 0 || n >= kBookmarks || !cam || bookmarks[n].isZero())
        return;
    cam->moveTo(bookmarks[n], 10.0f);
    trace("Camera moved to Bookmark %d", n);
}

const oxCVector3d& cam_list::getBookmark(int n) const {
    // Static, because the function returns a reference that must outlive the call.
    static const oxCVector3d none;
    return n >= 0 && n < kBookmarks ? bookmarks[n] : none;
}

// ---- camera events ------------------------------------------------------------------------------

void cam_list::deleteEvents() {
    for (oxCList<camEvent*>* list : {&startEvents, &introEvents, &namedEvents}) {
        for (int i = 0; i < list->count; ++i)
            delete (*list)[i];
        // Emptied right after the deletes, so the list holds no freed pointers when events are
        // added again or the destructor runs.
        list->count = 0;
    }
}

bool cam_list::readScript(oxCScript* script) {
    if (!script || script->readTokenType() != oxTOKEN_OPEN)
        return false;
    // The pointers are dropped, not deleted, since the scene owns the paths. They must be reset
    // together with the events: a new camera path has to start with no waypoints to match the
    // emptied intro list.
    introCameraPath = introTargetPath = nullptr;
    deleteEvents();
    for (;;) {
        const oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            break;
        if (token != oxTOKEN_SYMBOL || script->readSymbol() != kCameraEntrySymbol)
            return false;
        camEvent* event = readEntry(script);
        // The events before the bad entry stay filed, the earlier script's events are already
        // gone, and no default start is added.
        if (!event)
            return false;
        addEvent(event);
    }
    // After a successful read startEvents[0] therefore exists. Going through addEvent also places
    // the player camera there.
    if (startEvents.count == 0)
        addEvent(new camEvent("start", kDefaultStart, oxCVector3d(), oxCVector3d(), 0.0f));
    return true;
}

// "Player_3_Start" is split into the prefix, the number 3 and the rest "_Start", which must match
// exactly. "Player__Start" has no digits and "Player_3_Start2" has a longer rest, so both are
// refused.
bool cam_list::isLocalPlayerStart(const char* name) const {
    static const char prefix[] = "Player_";
    static const char suffix[] = "_Start";
    if (std::strncmp(name, prefix, sizeof prefix - 1) != 0)
        return false;
    const char* digits = name + sizeof prefix - 1;
    const char* end = digits + std::strlen(digits);
    int32_t number = 0;
    const auto [rest, error] = std::from_chars(digits, end, number);
    return error == std::errc() && rest != digits && std::strcmp(rest, suffix) == 0 &&
           number == getLocalStartPosition();
}

void cam_list::addEvent(camEvent* event) {
    if (!event)
        return;
    camera* player = getCamera();
    oxCCamera* node = player ? player->getCameraNode() : nullptr;
    const char* name = event->getName();
    // A prefix test, so "start2" is a start event too. Inserting at 0 makes the latest start read
    // the current one, and the camera is posed to agree with it.
    if (std::strncmp(name, "start", 5) == 0) {
        insertAt(startEvents, 0, event);
        if (player) {
            node->setTranslation(event->position, OX_TRANSFORM_SET);
            node->setRotation(event->rotation, OX_TRANSFORM_SET);
            player->setLookAt(event->position.x, event->position.y, event->position.z);
        }
        return;
    }
    // Starts of other players fail this test and are filed as named views below.
    if ((isNetworkGame() || gameType == 0) && isLocalPlayerStart(name)) {
        insertAt(startEvents, 0, event);
        if (player) {
            node->setTranslation(event->position, OX_TRANSFORM_SET);
            node->setRotation(event->rotation, OX_TRANSFORM_SET);
            const oxCVector3d& at = event->getViewPoint();
            player->setLookAt(at.x, at.y, at.z);
        }
        return;
    }
    if (std::strncmp(name, "intro", 5) == 0)
        return addIntroEvent(event);
    // Newest first, so of two views with the same name the searches find the one added last.
    insertAt(namedEvents, 0, event);
}

void cam_list::addIntroEvent(camEvent* event) {
    camera* player = getCamera();
    // Replaces the time the event came with; for an intro point the name alone sets it.
    event->seconds = introTime(event->getName());
    // Time 0 is the start of the intro, so the camera already takes that pose before the flight is
    // built.
    if (event->seconds == 0.0f && player) {
        player->getCameraNode()->setTranslation(event->position, OX_TRANSFORM_SET);
        player->getCameraNode()->setRotation(event->rotation, OX_TRANSFORM_SET);
    }
    int index = 0;
    // Keeps the list sorted by time, with equal times in the order they came. For 0, 2.5, 4 a new
    // 2.5 gets index 2.
    while (index < introEvents.count && introEvents[index]->seconds <= event->seconds)
        ++index;
    insertAt(introEvents, index, event);
    if (!introCameraPath) {
        oxCScene* scene = levelScene(player);
        if (!scene)
            return;
        introCameraPath = new oxCPath();
        introCameraPath->rename("introCameraPath");
        introCameraPath->setFlag(OX_PATH_SPLINE | OX_PATH_HIDE_LINES);
        scene->addChild(introCameraPath);
    }
    // The waypoint gets the same index as its event, because setUpIntroFlight pairs the two by
    // index.
    if (introCameraPath->insertWaypoint(index))
        introCameraPath->setWaypointPosition(index, event->position);
}

void cam_list::moveToEvent(const char* name) {
    camera* player = getCamera();
    if (!player || !name)
        return;
    for (int i = 0; i < namedEvents.count; ++i) {
        const camEvent& event = *namedEvents[i];
        if (std::strcmp(event.getName(), name) != 0)
            continue;
        // Done only after the name is found, so an unknown name leaves the player's input alone.
        player->cancelInput();
        player->getCameraNode()->setRotation(event.rotation, OX_TRANSFORM_SET);
        const oxCVector3d& at = event.getViewPoint();
        player->setLookAt(at.x, at.y, at.z);
        return;
    }
}

void cam_list::bounceToEvent(const char* name, float go, float back) {
    camera* player = getCamera();
    if (!player || !name)
        return;
    for (int i = 0; i < namedEvents.count; ++i)
        if (std::strcmp(namedEvents[i]->getName(), name) == 0) {
            player->bounceTo(*namedEvents[i], go, back);
            return;
        }
    // A start event can be a target too, but just the current one at index 0, and a named view of
    // the same name goes first.
    if (startEvents.count > 0 && std::strcmp(startEvents[0]->getName(), name) == 0)
        player->bounceTo(*startEvents[0], go, back);
}

bool cam_list::setUpIntroFlight() {
    camera* player = getCamera();
    oxCScene* scene = levelScene(player);
    if (!player || !scene || !introCameraPath || introEvents.count == 0)
        return false;
    // The list is sorted, so the last event has the greatest time and gives the length of the
    // flight.
    const float last = introEvents[introEvents.count - 1]->seconds;
    // The time is a divisor below and must be above 0. The counts can differ when points were
    // filed while no scene was there to take the path; the indices would then not match.
    if (!(last > 0.0f) || introCameraPath->getNumWaypoints() != introEvents.count)
        return false;
    // A later call reuses the path and its dummy and just rebuilds the waypoints.
    if (!introTargetPath) {
        introTargetPath = new oxCPath();
        introTargetPath->rename("introTargetPath");
        introTargetPath->setFlag(OX_PATH_SPLINE);
        scene->addChild(introTargetPath);
        oxCNode* dummy = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
        dummy->rename("introCameraTarget");
        introTargetPath->addChild(dummy);
    }
    introTargetPath->clearAllWaypoints();
    for (int i = 0; i < introEvents.count; ++i) {
        const camEvent& event = *introEvents[i];
        introTargetPath->insertWaypoint(i);
        introTargetPath->setWaypointPosition(i, event.pointAhead());
        // Both paths get the same fractions, so the view target keeps step with the camera. Times
        // 0, 2 and 8 become 0, 0.25 and 1.
        introTargetPath->setWaypointRelativeTime(i, event.seconds / last);
        introCameraPath->setWaypointRelativeTime(i, event.seconds / last);
    }
    oxCCamera* node = player->getCameraNode();
    node->setTarget(oxCName("introCameraTarget"));
    node->relink(introCameraPath);
    // Under the path the camera's translation is relative to its new parent, so the old scene
    // position would act as an offset.
    node->setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
    for (oxCPath* path : {introCameraPath, introTargetPath}) {
        path->setDuration(last);
        path->setMode(oxANIMATOR_PLAYONCE);
    }
    return true;
}

void cam_list::updateIntroFlight() {
    camera* player = getCamera();
    if (!player || !introTargetPath || !introTargetPath->isFinished())
        return;
    oxCCamera* node = player->getCameraNode();
    // Once the camera is back under the scene this test fails, so repeated calls after the end
    // change nothing.
    if (node->getParent() != introCameraPath)
        return;
    // Read while the camera still hangs under the path and kept by value; after the relink it is
    // set again so the view stays where the flight ended.
    const oxCVector3d at = node->getPosition();
    node->setTarget(oxCName(""));
    if (oxCScene* scene = introCameraPath->getScene())
        node->relink(scene);
    node->setTranslation(at, OX_TRANSFORM_SET);
}

// ---- persistence --------------------------------------------------------------------------------

void cam_list::serialize(poCArchive& archive, bool loading) {
    if (!loading) {
        // The flag belongs to the class, not to one list, so it is in the record only when this
        // call reports the first use. The reader must ask with the same key at the same place.
        if (archive._isFirstSerialize("cam_list"))
            archive.serialize(switchingAllowed, false);
        for (oxCVector3d& bookmark : bookmarks)
            archive.serialize(bookmark, false);
        // Start events, intro events and paths are not saved, and loading leaves them as they are.
        int32_t count = namedEvents.count;
        archive.serialize(count, false);
        for (int i = 0; i < count; ++i)
            archive.serialize(namedEvents[i], false);
        camera::serializeView(getCamera(), archive, false);
        return;
    }
    // Reading: nothing changes unless the whole record is sound.
    bool allowed = switchingAllowed;
    const bool first = archive._isFirstSerialize("cam_list");
    if (first)
        archive.serialize(allowed, true);
    oxCVector3d marks[kBookmarks];
    for (oxCVector3d& bookmark : marks)
        archive.serialize(bookmark, true);
    int32_t count = 0;
    archive.serialize(count, true);
    // An event is at least its name's length, three vectors and a time.
    if (!archive.isFailed() &&
        (count < 0 || !archive.checkCount(uint64_t(count), 4 + 3 * 12 + 4, "camEvent")))
        archive.fail("cam_list: %d named events", count);
    oxCList<camEvent*> loaded;
    for (int i = 0; i < count && !archive.isFailed(); ++i) {
        camEvent* event = nullptr;
        archive.serialize(event, true);
        // Tested before the pointer is looked at, since a failed read says nothing reliable about
        // it.
        if (archive.isFailed())
            break;
        // An event enters the list only if claim grants it. The list deletes what it holds, so an
        // event not granted here must stay out.
        if (!event)
            archive.fail("cam_list: named event %d is missing", i);
        else if (archive.claim(event))
            loaded.add(event);
    }
    camera::serializeView(getCamera(), archive, true);
    // The events read so far belong to no one else yet and are deleted here; the flag, bookmarks
    // and named events keep their old values.
    if (archive.isFailed()) {
        for (int i = 0; i < loaded.count; ++i)
            delete loaded[i];
        return;
    }
    if (first)
        switchingAllowed = allowed;
    for (int i = 0; i < kBookmarks; ++i)
        bookmarks[i] = marks[i];
    for (int i = 0; i < namedEvents.count; ++i)
        delete namedEvents[i];
    // The old events are deleted first because this assignment drops their pointers. From here on
    // the list owns the loaded ones.
    namedEvents = loaded;
}

bool isCameraScripted() {
    if (isTrackingCamRunning())
        return true;
    // The engine, its camera list and the head camera may each be missing; the answer is then
    // false unless the tracking camera runs.
    const camera* player =
        the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
    return player && (player->getBounceState() == 1 || player->getBounceState() == 2);
}
