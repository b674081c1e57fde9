// profileScene: what one profile run owns: the engine's model database, the render context
// opened on the profile window in the chosen adapter's mode, the viewport and window the scene
// is drawn through, the scene root with a spare camera, and the font the frame rate is printed
// with. run loads the team palettes and the test scene, removes what the detail switches turn
// off, and plays its camera movie in 1000 equal steps while drawing each as fast as it can.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class oxCDatabase;
class oxCFont;
class oxCLight;
class oxCNode;
class oxCRenderContext;
class oxCScene;
class oxCViewport;
class oxCWindow;
class profileWindow;

class profileScene {
  public:
    // The steps of a run.
    static constexpr int kFrames = 1000;
    // What run answers when nothing is timed: the scene has no movie whose first child is a
    // camera, or its file is not there, or it does not read.
    static constexpr int32_t kNotTimed = -1;
    static constexpr int32_t kSceneMissing = -2;
    static constexpr int32_t kSceneUnreadable = -3;
    // The team palettes read into the scene before the test scene, when the file opens.
    static constexpr const char* kTeamPaletteFile = "teamcolours.oxp";

    // Opens the context on the window at 640 x 480 in virtual units, changes to the mode of the
    // selected adapter record, and makes the scene, camera, viewport, window and font.
    profileScene(profileWindow* window, oxCRenderContext* context, int adapter);
    // Destroys the font, viewport and window, clears and deletes the scene, closes the context.
    ~profileScene();
    profileScene(const profileScene&) = delete;
    profileScene& operator=(const profileScene&) = delete;

    // Whether the context opened on the window (a run draws nothing otherwise).
    bool isOpen() const { return opened; }

    // The elapsed milliseconds of the timed frames, or one of the answers above. The loading
    // text is printed on the first frame, the frame text (a format taking the frame rate) on
    // every timed one.
    int32_t run(const char* sceneFile, bool shadows, bool detailTextures, bool reflections,
                bool forceEffects, bool particles, const char* loadingText, const char* frameText);

    oxCScene* getScene() const { return scene; }
    // The movie the run plays and the light it found, null when none.
    oxCNode* getMovie() const { return movie; }
    oxCLight* getLight() const { return light; }
    // Timed frames drawn by the last run.
    int getFramesDrawn() const { return framesDrawn; }

  private:
    // Steps 9 and 10 of a run: the nodes the switches turn off, and the shadows and palettes
    // of the scene's objects.
    void removeSwitchedOff(bool forceEffects, bool particles);
    void prepareObjects(bool shadows);

    // The engine's model store, made and ended with the run; the test scene takes no model
    // from it.
    std::unique_ptr<oxCDatabase> database;
    profileWindow* window = nullptr;
    oxCRenderContext* context = nullptr;
    bool opened = false;
    oxCScene* scene = nullptr;
    oxCNode* camera = nullptr;
    oxCViewport* viewport = nullptr;
    oxCWindow* drawWindow = nullptr;
    oxCFont* font = nullptr;
    oxCNode* movie = nullptr;
    oxCLight* light = nullptr;
    int framesDrawn = 0;
};

// The results list's line for a run: the abort, the scene not there, unreadable or without a
// timed movie, or the seconds and the frame rate of its 1000 frames.
std::string profileResultLine(const char* sceneFile, bool aborted, int32_t milliseconds);
