// The leader camera panel (see leadercam.h).
#include "ingame/leadercam.h"

#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/unitinfo.h"
#include "oxcamera.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/sceneaids.h"
#include "shell/textstrings.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

// Runs a small panel that shows either a live camera on one object or an embedded unit panel.
// Outside callers use static functions that find the open panel and act on it, or do nothing
// without one. Two handles drive the camera: shownObject, which may carry a time limit, comes
// first, and leader is the fallback. Both are handles, not pointers, and draw() has them looked up
// again in each camera-view frame, so deaths and changes of owner are noticed there. The flags
// cameraView and unitView are kept opposite, and applyView() carries them over to the componants.
constexpr int32_t kGuiIcons = 5;
constexpr int32_t kCompassTexture = 14;
constexpr int32_t kNeedleTexture = 15;
constexpr JXSTRING_TYPE kCameraViewTip = 506;
constexpr JXSTRING_TYPE kUnitViewTip = 577;
constexpr int32_t kFlagType = 138;
const float kFollowOffset[3] = {-1.0f, 1.0f, -1.0f};

// A negative result from add() means the menu refused the widget. It is deleted here and null
// comes back, so the componant pointers of the panel may be null and are tested before use.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// The new button belongs to the caller until addOrDrop() hands it to the menu or deletes it. Both
// toggles share one pair of texel rectangles and differ in x, id and tip.
jxcToggleButtonUV* makeToggle(float x, uint16_t id, JXSTRING_TYPE tip) {
    auto* toggle = new jxcToggleButtonUV(frontEnd::record(x, 4, 12, 12, id), kGuiIcons,
                                         guiTexels(kGuiIcons, 80, 112, 96, 128),
                                         guiTexels(kGuiIcons, 64, 112, 80, 128));
    toggle->toolTip = getString(tip);
    return toggle;
}

// Changes the kActive bit alone and leaves the other state bits as they are. Null is accepted
// because addOrDrop() may have returned it.
void setActive(jxComponant* widget, bool active) {
    if (!widget)
        return;
    if (active)
        widget->state |= jxComponant::kActive;
    else
        widget->state &= ~jxComponant::kActive;
}

// A null object or a missing local player gives false, so the result of a handle lookup can be
// passed straight in.
bool ownedLocally(const commandObj* object) {
    const player* local = getLocalPlayer();
    return object && local && object->owner == local;
}

jxcMenu* makeLeaderCamera(int32_t) {
    return new leadercam(leadercam::layoutRecord());
}

// The constant exists for its initialiser, which enters the factory under kDialogId during static
// initialisation. Nothing reads it, hence maybe_unused.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(leadercam::kDialogId, makeLeaderCamera);

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

leadercam::leadercam(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    panelTexture = 6;
    enableTitleButton(true);
    enableMinimise(true);
    setPanelValue(1);
    setTitleSize(objsize(87.0f, 0.0f, 10.0f));

    // Compass frame, needle and camera view share the rectangle at 8, 16 of 134 by 128. The two
    // compass parts lose kActive; clicks on that area are handled in command() under the view's
    // id.
    compassFrame = addOrDrop(
        *this, new jxcTexImage(frontEnd::record(8, 16, 134, 128, kCompass), kCompassTexture));
    if (compassFrame) {
        setActive(compassFrame, false);
        compassFrame->setQuadColour(oxCColour(128, 128, 128, 255));
    }
    needle = addOrDrop(
        *this, new jxcTexImage(frontEnd::record(8, 16, 134, 128, kCompass), kNeedleTexture));
    if (needle) {
        setActive(needle, false);
        needle->setQuadColour(profileTextColour());
    }
    view = addOrDrop(*this,
                     new jxcCameraImage(frontEnd::record(8, 16, 134, 128, kCameraView), nullptr));
    if (view) {
        if (auto* node = dynamic_cast<oxCCamera*>(view->getCameraNode()))
            node->setFarZ(kFarClip);
        view->getCamera()->setViewOffset(kFollowOffset[0], kFollowOffset[1], kFollowOffset[2]);
    }
    name = addOrDrop(*this, new jxcTextTest(frontEnd::record(10, 134, 132, 16, kName), " ",
                                            frontEnd::white(0), 1, jxcText::kCentredX, true));
    cameraToggle = addOrDrop(*this, makeToggle(118, kCameraToggle, kCameraViewTip));
    clickArea = addOrDrop(*this, new jxcTextTest(frontEnd::record(18, 78, 32, 32, kClickArea), " ",
                                                 frontEnd::white(0), 1, jxcText::kNone, true));
    unitToggle = addOrDrop(*this, makeToggle(130, kUnitToggle, kUnitViewTip));

    // The unit panel is built from this panel's own layout but is not added to the menu. So draw()
    // must move and draw it by hand, and the destructor must delete it.
    unitPanel = new unitInfo(*this->layout);
    previousPosition = this->layout->position;
    cameraView = true;
    unitView = false;
    // The order matters: applyView() shows and activates the view because cameraView is set, and
    // hideView() then takes that back, since nothing is followed yet.
    applyView();
    hideView();
}

leadercam::~leadercam() {
    delete unitPanel;
}

leadercam* leadercam::current() {
    // The cast gives null for an empty slot as well as for a menu of another type, so one test
    // covers both for the callers.
    return dynamic_cast<leadercam*>(theObjectDialog.menus[kDialogId]);
}

// ---------------------------------------------------------------------------------------------
// The callers' entry points

void leadercam::showObject(int32_t handle, int32_t seconds) {
    if (leadercam* panel = current())
        panel->show(handle, seconds);
}

void leadercam::stopShowing(int32_t handle) {
    if (leadercam* panel = current())
        panel->stopShowingObject(handle);
}

void leadercam::takeLeader(int32_t handle) {
    if (leadercam* panel = current())
        panel->setLeader(handle);
}

void leadercam::turnOff() {
    if (leadercam* panel = current()) {
        // Both calls are needed: clearing the leader leaves the view running while an object is
        // shown, and stopShowing() leaves the leader set.
        panel->setLeader(-1);
        panel->stopShowing();
    }
}

void leadercam::keptHandles(int32_t& leader, int32_t& shown) {
    const leadercam* panel = current();
    // A handle whose object has died is reported as -1, so a saved game does not keep a stale one.
    auto live = [](int32_t handle) {
        return handle != -1 && obj_index_list::getObject(handle) ? handle : -1;
    };
    leader = panel ? live(panel->leader) : -1;
    shown = panel ? live(panel->shownObject) : -1;
}

void leadercam::giveBack(int32_t leader, int32_t shown) {
    leadercam* panel = current();
    if (!panel)
        return;
    // This must come first, because show() refuses a new object while an unexpired time limit runs
    // and stopShowing() clears that limit. A shown handle of -1 is refused by admits() and leaves
    // just the leader.
    panel->stopShowing();
    panel->setLeader(leader);
    panel->show(shown, -1);
}

// ---------------------------------------------------------------------------------------------
// What is shown

bool leadercam::admits(int32_t handle) const {
    if (handle == -1)
        return false;
    commandObj* object = obj_index_list::getObject(handle);
    if (!object)
        return false;
    const int32_t type = object->objType;
    // The ranges overlap: type 22 passes with kAircraft or with kUnits, type 5 needs kUnits, and
    // type 35 or the flag type needs kBuildings. A type such as 71 is refused whatever the filter
    // holds.
    if (type >= 20 && type <= 26 && (objectFilter & kAircraft))
        return true;
    if (type >= 1 && type <= 31 && (objectFilter & kUnits))
        return true;
    return ((type >= 32 && type <= 70) || type == kFlagType) && (objectFilter & kBuildings);
}

void leadercam::setLeader(int32_t handle) {
    if (handle != -1 && obj_index_list::getObject(handle)) {
        leader = handle;
        return;
    }
    leader = -1;
    // A shown object keeps its view when the leader goes. Without one the view can have served the
    // leader alone, so it is hidden.
    if (shownObject == -1)
        hideView();
}

void leadercam::show(int32_t handle, int32_t seconds) {
    // An expired time limit no longer holds the view (a minimised panel does not clear it).
    if (timed && !countdown.hasExpired())
        return;
    if (!admits(handle))
        return;
    shownObject = handle;
    if (view) {
        cam_map* camera = view->getCamera();
        camera->stopFollowing();
        camera->followTarget(handle);
        // In the unit view the target is still set but the view stays hidden; applyView() brings
        // it up when the player switches back.
        if (!unitView) {
            view->shown = true;
            view->activate();
        }
        camera->setViewOffset(kFollowOffset[0], kFollowOffset[1], kFollowOffset[2]);
    }
    // Less than a second has no limit: a countdown of 0 never runs out and would hold the view
    // for good.
    if (seconds < 1) {
        timed = false;
        countdown.clear();
    } else {
        // Widened before the multiplication: 3,000,000 seconds times 1000 would overflow 32 bits.
        // A limit of 5 becomes 5000 milliseconds.
        countdown.start(int64_t(seconds) * 1000);
        timed = true;
    }
}

void leadercam::stopShowingObject(int32_t handle) {
    // The test for -1 matters because shownObject is -1 while nothing is shown; without it a call
    // with -1 would match and hide the leader's view.
    if (handle != -1 && handle == shownObject)
        stopShowing();
}

void leadercam::stopShowing() {
    shownObject = -1;
    hideView();
}

void leadercam::hideView() {
    // The time limit is cleared ahead of the null test, so it goes even when the panel has no
    // view.
    timed = false;
    countdown.clear();
    if (!view)
        return;
    view->getCamera()->stopFollowing();
    view->shown = false;
    view->deactivate();
}

void leadercam::follow(commandObj* object) {
    if (!view)
        return;
    cam_map* camera = view->getCamera();
    // Before the leader is followed, updateCameraView() has called hideView() in the same frame.
    // The camera is therefore idle here and takes the current leader, even one just changed.
    if (!camera->following)
        camera->followTarget(object->handleRecord.handle);
    if (!unitView) {
        view->shown = true;
        view->activate();
    }
}

void leadercam::setName(const char* text) {
    if (!name)
        return;
    // Longer names are cut to kMaxCopy characters; snprintf ends the text with a zero in either
    // case.
    char buffer[jxcText::kMaxCopy + 1];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    name->setText(buffer);
    name->layout();
}

void leadercam::applyView() {
    // The flags are crossed over: in the camera view cameraToggle is off and unitToggle is on.
    if (cameraToggle)
        cameraToggle->on = unitView;
    if (unitToggle)
        unitToggle->on = cameraView;
    setActive(clickArea, unitView);
    if (name)
        name->shown = cameraView;
    // The view comes up here even with nothing to follow; the next camera-view frame hides it
    // again through updateCameraView().
    if (view) {
        view->shown = cameraView;
        if (cameraView)
            view->activate();
        else
            view->deactivate();
    }
    objectFilter = kAllObjects;
}

void leadercam::getPanelState(int32_t* out) {
    out[0] = cameraView ? 1 : 0;
    out[1] = unitView ? 1 : 0;
}

void leadercam::setPanelState(const int32_t* in) {
    // Exactly one view is on, whatever the profile holds.
    unitView = in[1] == 1 && in[0] != 1;
    // Derived from unitView so the two cannot agree: a stored pair 0, 1 gives the unit view, while
    // 1, 0 and also 1, 1 or 0, 0 give the camera view.
    cameraView = !unitView;
    applyView();
}

// ---------------------------------------------------------------------------------------------
// The frame

void leadercam::turnNeedle() {
    if (compassFrame)
        compassFrame->setAngle(0.0f);
    if (!needle || !the3dEngine || !the3dEngine->cameraList)
        return;
    camera* main = the3dEngine->cameraList->getCamera();
    oxCCamera* node = main ? main->getCameraNode() : nullptr;
    // The needle turns against the camera: a heading of 90 degrees gives 270. With no engine,
    // camera list or camera node it keeps its last angle.
    if (node)
        needle->setAngle(360.0f - node->getRotation().y);
}

void leadercam::updateCameraView() {
    if (shownObject != -1) {
        commandObj* shown = obj_index_list::getObject(shownObject);
        if (shown && ownedLocally(shown)) {
            setName(unitInfo::nameOf(shown));
            // A valid showing ends the work here, which is what puts it ahead of the leader. Once
            // the limit has run out, stopShowing() sets shownObject to -1 and the leader is taken
            // up in this same frame.
            if (!timed || !countdown.hasExpired())
                return;
            stopShowing();
        } else if (shown) {
            // Taken by another player: the showing ends.
            if (view)
                view->getCamera()->stopFollowing();
            timed = false;
            countdown.clear();
        } else {
            stopShowing();
        }
    }
    // Reached when no showing holds, so it also runs in each frame that follows the leader. A
    // shown object that changed owner still has its handle set at this point and is dropped here.
    if (shownObject == -1 || !ownedLocally(obj_index_list::getObject(shownObject))) {
        setName(" ");
        shownObject = -1;
        hideView();
    }
    if (leader == -1)
        return;
    if (commandObj* object = obj_index_list::getObject(leader)) {
        setName(unitInfo::nameOf(object));
        follow(object);
    } else {
        leader = -1;
        stopShowing();
    }
}

void leadercam::draw(int32_t layer) {
    // A minimised panel skips the per-frame work, so needle, name and followed object stay as they
    // were.
    if (minimised && minimiseShown) {
        jxcMenu::draw(layer);
        return;
    }
    turnNeedle();
    if (unitView) {
        // Moves the unit panel by as much as this panel moved, for example by 10 when x went from
        // 490 to 500. previousPosition is updated in the unit view alone, so a move made in the
        // camera view is made up in full at the next unit-view draw.
        const objpos now = layout->position;
        if (now.x != previousPosition.x || now.z != previousPosition.z) {
            const objpos delta(now.x - previousPosition.x, 0.0f, now.z - previousPosition.z);
            unitPanel->moveComponants(delta);
            unitPanel->layout->position = now;
        }
        previousPosition = now;
        jxcMenu::draw(layer);
        unitPanel->draw(layer);
        if (view) {
            view->shown = false;
            view->deactivate();
        }
        return;
    }
    updateCameraView();
    jxcMenu::draw(layer);
}

// ---------------------------------------------------------------------------------------------
// Input

void leadercam::centreOnFollowed() {
    const int32_t handle = shownObject != -1 ? shownObject : leader;
    if (handle == -1)
        return;
    if (commandObj* object = obj_index_list::getObject(handle))
        centreCameraOn(object);
}

int32_t leadercam::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    // 0xFFFF stands for no componant and matches none of the ids below, so the matching cases may
    // use the pointer. The 16-bit unsigned cast lets kClickArea, 36909, compare equal even from a
    // signed field.
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0xFFFF;
    if (message == kRelease) {
        switch (id) {
        // Either toggle flips the view, whichever is on; the second flag is derived from the first
        // to keep them opposite.
        case kCameraToggle:
        case kUnitToggle:
            componant->lostFocus(kPointer, key);
            cameraView = !cameraView;
            unitView = !cameraView;
            applyView();
            return kNothing;
        case kCameraView:
            componant->lostFocus(kPointer, key);
            centreOnFollowed();
            return kNothing;
        case kClickArea:
            // The drop request goes to the unit panel's own object, with 0 meaning none, while the
            // centring below uses this panel's shown object or leader.
            if (unitPanel && unitPanel->shownHandle != 0) {
                componant->lostFocus(kPointer, key);
                unitInfo::requestPickupDrop(unitPanel->shownHandle);
            }
            centreOnFollowed();
            return kNothing;
        default:
            break;
        }
    }
    if (message == kPress) {
        if (id == kCameraView) {
            componant->gainedFocus(kPointer, key);
            return kNothing;
        }
        // The null test has to stand before the next one, which reads unitPanel->shownHandle. A
        // press with no unit in the panel is swallowed without taking the focus.
        if (id == kClickArea && !unitPanel) {
            componant->gainedFocus(kPointer, key);
            return kNothing;
        }
        if (id == kClickArea && unitPanel->shownHandle == 0)
            return kNothing;
        if (componant && (buttons & frontEnd::kLeftButton)) {
            componant->gainedFocus(kPointer, key);
            return kNothing;
        }
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}
