// cam_list: the cameras of a level and the named camera positions of its level script. Every
// camera node of the level scene gets a `camera` controller, linked in a ring whose head is the
// player's camera. The level script's camera block adds camera events: where the view starts,
// the points of an intro flight and named views for the mission scripts. The list also keeps
// eight bookmarks of the player and switches between the level's cameras, at once or by a short
// automatic flight (the autopilot).
#pragma once

#include "oxlist.h"
#include "oxvector.h"
#include "poPersistence.h"

#include <cstdint>

class camera;
class oxCNode;
class oxCPath;
class oxCScript;
class poCArchive;

// One named camera position.
class camEvent : public poCPersistence {
  public:
    // For the archive's factory only (reported otherwise).
    camEvent();
    camEvent(const char* name, const oxCVector3d& position, const oxCVector3d& rotation,
             const oxCVector3d& target, float seconds);
    camEvent(const camEvent& other);
    camEvent& operator=(const camEvent&) = delete;
    ~camEvent() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const { return name ? name : ""; }
    // The target, or the position when no target was given (the target is (0, 0, 0)).
    const oxCVector3d& getViewPoint() const;
    // The point the given distance ahead of the position along the rotation's view.
    oxCVector3d pointAhead(float distance = 5.0f) const;

    oxCVector3d position;
    oxCVector3d rotation; // degrees
    oxCVector3d target;   // (0, 0, 0): none given
    float seconds = 0.0f; // an intro point's time, or a leg of a bounce flight

  private:
    char* name = nullptr; // owned
};

class cam_list : public poCPersistence {
  public:
    static constexpr int kBookmarks = 8;

    cam_list();
    // Clears the ring and deletes the events.
    ~cam_list() override;
    cam_list(const cam_list&) = delete;
    cam_list& operator=(const cam_list&) = delete;

    // Switching allowed, the bookmarks, the named events, then the player camera's view.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- the ring of cameras ------------------------------------------------------------------
    // A camera for every camera node below the root, in the scene's order.
    void addSceneCameras(oxCNode* root, int attachment);
    // Appends the camera at the end of the ring (the list owns it from now on). The first
    // camera, and the first one hanging directly under the scene (the home), become the head and
    // are selected.
    void addCamera(camera* cam);
    // Deletes the head's camera; the next one becomes the head and is selected.
    void removeHead();
    // Removes the given camera from the ring and deletes it (the next one becomes the head when
    // it was the head); false when it is not in the ring.
    bool removeCamera(camera* cam);
    void clear();
    // The player's camera, or null.
    camera* getCamera() const;
    camera* getHomeCamera() const;
    int getCameraCount() const { return cameraCount; }

    // Switching: the name of the new camera node, or null while an autopilot flight runs (or
    // without cameras). With fly the autopilot flies there.
    const char* previousCamera(bool fly);
    const char* nextCamera(bool fly);
    const char* homeCamera(bool fly);
    static bool isSwitchingAllowed() { return switchingAllowed; }
    static void setSwitchingAllowed(bool allowed) { switchingAllowed = allowed; }
    // Every camera of the ring back at its home pose.
    void resetCamerasToHome();
    // The head camera's node name and flags for a status display ("No Camera" without one).
    void getStatus(char* out, int size) const;

    // ---- bookmarks (0..7) ---------------------------------------------------------------------
    void storeBookmark(int n);
    // Moves the player camera to the bookmark; an empty one ((0, 0, 0)) does nothing.
    void gotoBookmark(int n);
    const oxCVector3d& getBookmark(int n) const;

    // ---- camera events of the level script ----------------------------------------------------
    // The camera block after its keyword; false at the first entry that does not fit.
    bool readScript(oxCScript* script);
    // Files the event (the list owns it from now on) by its name: start, a player's start, an
    // intro point or a named view.
    void addEvent(camEvent* event);
    // The player camera takes the named view.
    void moveToEvent(const char* name);
    // The player camera flies to the named view and back.
    void bounceToEvent(const char* name, float go, float back);
    // Builds the intro flight of the player camera from the intro points: a target path, the
    // camera under the intro camera path, both played once; the camera goes back under the scene
    // when it has finished (updateIntroFlight). False without intro points, camera or path.
    bool setUpIntroFlight();
    void updateIntroFlight();

    const oxCList<camEvent*>& getStartEvents() const { return startEvents; }
    const oxCList<camEvent*>& getIntroEvents() const { return introEvents; }
    const oxCList<camEvent*>& getNamedEvents() const { return namedEvents; }
    oxCPath* getIntroCameraPath() const { return introCameraPath; }
    oxCPath* getIntroTargetPath() const { return introTargetPath; }

  private:
    struct ringElement {
        camera* cam;
        ringElement* previous;
        ringElement* next;
    };

    // The new head after a switch, by flight or at once; its node's name.
    const char* switchTo(ringElement* to, ringElement* from, bool fly);
    void deleteEvents();
    void addIntroEvent(camEvent* event);
    bool isLocalPlayerStart(const char* name) const;
    void unlink(ringElement* element);

    oxCList<camEvent*> startEvents;
    oxCList<camEvent*> introEvents;
    oxCList<camEvent*> namedEvents;
    oxCPath* introCameraPath = nullptr; // belongs to the scene
    oxCPath* introTargetPath = nullptr; // belongs to the scene
    int32_t cameraCount = 0;
    ringElement* home = nullptr;
    ringElement* head = nullptr;
    oxCVector3d bookmarks[kBookmarks];

    static bool switchingAllowed;
};

// The view is scripted: the level's tracking camera plays, or the player camera's bounce flight
// is being set up or flying.
bool isCameraScripted();
