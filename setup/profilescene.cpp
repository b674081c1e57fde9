// The profile run: opening the context, loading the test scene, the switches, the timed loop.
#include "profilescene.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdatabase.h"
#include "oxfont.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmovie.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxshadow.h"
#include "oxtexture.h"
#include "oxviewport.h"
#include "profilewindow.h"
#include "syscounter.h"

#include <cstdio>
#include <vector>

namespace {

// Whether node lies in the subtree under root (root included).
bool isUnder(const oxCNode* node, const oxCNode* root) {
    for (const oxCNode* n = node; n; n = n->getParent())
        if (n == root)
            return true;
    return false;
}

} // namespace

profileScene::profileScene(profileWindow* profile, oxCRenderContext* renderContext, int)
    : database(std::make_unique<oxCDatabase>()), window(profile), context(renderContext) {
    // With no context, or when open fails, construction stops with opened false and the scene
    // null; run then answers kNotTimed and the destructor finds no font, viewport, window or scene
    // to give back.
    if (!context)
        return;
    opened = context->open(window ? window->getHandle() : nullptr, 640, 480, 1, true, 640, 480);
    if (!opened)
        return;
    context->changeMode();
    scene = static_cast<oxCScene*>(oxCNode::createNode(OX_NODE_TYPE_SCENE));
    camera = oxCNode::createNode(OX_NODE_TYPE_CAMERA);
    if (scene)
        scene->setGridMode(OX_GRID_OFF);
    viewport = context->createViewport(oxCName("viewport"));
    drawWindow = context->createWindow(oxCName("window"));
    if (viewport && drawWindow) {
        viewport->setWindow(drawWindow);
        context->selectViewport(viewport);
        context->selectWindow(drawWindow);
        drawWindow->setSize(640, 480, true);
        drawWindow->apply();
    }
    font = context->createFont(oxCName("font!"));
    if (font) {
        font->load("font12.tga", 0, 12, true);
        context->selectFont(font);
    }
    if (scene)
        scene->setGridMode(OX_GRID_OFF);
    context->setCursor(0, nullptr);
}

profileScene::~profileScene() {
    // Ended before the scene, which a database bound to it would point into.
    database.reset();
    if (!context)
        return;
    // What the context made goes back to it before it is closed; the scene and camera come from
    // createNode and are deleted directly. A context that failed to open is not closed.
    if (font)
        context->destroyFont(font);
    if (viewport)
        context->destroyViewport(viewport);
    if (drawWindow)
        context->destroyWindow(drawWindow);
    if (scene) {
        scene->clear();
        delete scene;
    }
    delete camera;
    if (opened)
        context->close();
}

int32_t profileScene::run(const char* sceneFile, bool shadows, [[maybe_unused]] bool detailTextures,
                          [[maybe_unused]] bool reflections, bool forceEffects, bool particles,
                          const char* loadingText, const char* frameText) {
    // Cleared before the early return, so the getters do not show a former run's movie, light or
    // frame count.
    framesDrawn = 0;
    movie = nullptr;
    light = nullptr;
    if (!opened || !scene)
        return kNotTimed;

    context->selectViewport(viewport);
    if (drawWindow)
        drawWindow->setSize(640, 480, true);
    context->selectWindow(drawWindow);
    scene->setAmbientColour(oxCColour(255, 255, 255, 255));

    // A loading frame while the scene is read.
    context->beginFrame();
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator::setTime(1.0f, false);
    scene->render(context);
    context->selectFont(font);
    context->print(4, 4, "%s", loadingText ? loadingText : "");
    context->endFrame();
    context->reserved140();

    oxCScript::loadSymbols("oxc_symbols.h", "oxID_", -1);
    // Holds how far loading got: kSceneMissing until the file opens, kSceneUnreadable until it has
    // been read, then kNotTimed. It is returned further down when no movie is left to play, so a
    // file that reads but has no usable movie answers -1.
    int32_t notTimed = kSceneMissing;
    {
        // One script for both files: a script lets go of the symbol table when destroyed.
        oxCScript script;
        script.setUserPtr(scene);
        // The palettes are optional: when this file does not open, the test scene is still read
        // and the answer does not change.
        if (script.openRead(kTeamPaletteFile, false)) {
            scene->readTeamPaletteScript(&script);
            script.close();
        }
        if (sceneFile && script.openRead(sceneFile, false)) {
            notTimed = kSceneUnreadable;
            if (scene->readChildScript(&script, scene)) {
                notTimed = kNotTimed;
                script.close();
            }
        }
    }

    // The first camera, then the movie's: the movie is the run's time line, and only a camera
    // ever becomes the scene's camera.
    oxCNodeIterator nodes;
    nodes.setRootNode(scene);
    if (oxCNode* first = nodes.findFirst(OX_NODE_TYPE_CAMERA))
        scene->selectCamera(static_cast<oxCCamera*>(first));
    oxCNode* found = nodes.findFirst(OX_NODE_TYPE_MOVIE);
    oxCNode* movieCamera = found ? found->getFirstChild() : nullptr;
    // Just the first movie found is tried. It must have a camera as its first child, which makes
    // the cast below valid, and an animator, whose duration the time step is computed from.
    if (movieCamera && movieCamera->getNodeType() == OX_NODE_TYPE_CAMERA && found->getAnimator()) {
        movie = found;
        scene->selectCamera(static_cast<oxCCamera*>(movieCamera));
    }

    // The sun: the first directional light that is on.
    for (oxCNode* n = nodes.findFirst(OX_NODE_TYPE_LIGHT); n; n = nodes.findNext()) {
        auto* l = static_cast<oxCLight*>(n);
        if (l->getState() != OX_LIGHT_OFF && l->getType() == OX_LIGHT_DIRECTIONAL) {
            light = l;
            break;
        }
    }
    if (light && shadows) {
        oxCShadow::setSunLight(light);
        light->setFlag(OX_LIGHT_SHADOW);
    }

    // Everything is loaded before the clock starts.
    oxCAnimator::setTime(0.0f, true);
    scene->update();
    for (int i = 0; i < scene->getNumTextures(); ++i)
        if (oxCTexture* t = scene->getTexture(i))
            t->select();

    // Removal comes first: it can set movie to null, which the test below must see, and
    // prepareObjects then makes no shadows for nodes about to be deleted.
    removeSwitchedOff(forceEffects, particles);
    prepareObjects(shadows);
    if (!movie)
        return notTimed;

    // Time advances by frame count, not by the clock, so a fast and a slow machine draw the same
    // moments of the flight and differ in how long they take. A duration of 50 gives steps of
    // 0.05: the first timed frame shows 0.05 and the thousandth about 50.
    const float step = movie->getAnimator()->getDuration() * 0.001f;
    float t = 0.0f;
    const uint32_t start = sys::getTickCount();
    oxCAnimator::setTime(0.0f, true);
    int64_t frequency = 0, previous = 0;
    sys::queryPerformanceFrequency(frequency);
    sys::queryPerformanceCounter(previous);
    // A scene built in code may time itself by a movie-typed node of its own making.
    if (auto* flight = dynamic_cast<oxCMovie*>(movie))
        flight->play();

    for (int frame = 0; frame < kFrames; ++frame) {
        if (window)
            window->pumpMessages();
        // Tested after pumping and before drawing, so Escape ends the run without another frame.
        // The elapsed time is still returned, and the caller has to look at profileAbort to know
        // it covers fewer frames.
        if (profileAbort)
            break;
        t += step;
        oxCAnimator::setTime(t, false);
        scene->update();
        if (oxCMap* map = scene->getMap()) {
            oxCMap::detailsOn = detailTextures;
            map->showLayer(OX_MAP_LAYER_FOG, false);
            map->showLayer(OX_MAP_LAYER_MARKERS, false);
            if (!reflections)
                map->clearFlag(OX_MAP_REFLECTION);
            if (!shadows && light)
                light->clearFlag(OX_LIGHT_SHADOW);
        }
        context->beginFrame();
        scene->render(context);
        context->selectFont(font);
        int64_t now = 0;
        // Read after render but before endFrame, so the interval also holds the previous frame's
        // endFrame. With a frequency of 1000000 and 20000 counts between readings the text shows
        // 50 fps; a counter that has not moved shows 0 instead of dividing by zero.
        sys::queryPerformanceCounter(now);
        const double fps = now > previous ? double(frequency) / double(now - previous) : 0.0;
        previous = now;
        context->print(4, 4, frameText ? frameText : "%3.3f", fps);
        context->endFrame();
        context->reserved140();
        ++framesDrawn;
    }
    // The unsigned subtraction stays right when the tick counter wraps: a start of 4294967290 and
    // an end of 10 give 16.
    return int32_t(sys::getTickCount() - start);
}

// Works in two passes: the walk gathers the nodes and a second loop deletes them, because deleting
// during the walk would take nodes from under the iterator.
void profileScene::removeSwitchedOff(bool forceEffects, bool particles) {
    std::vector<oxCNode*> doomed;
    oxCNodeIterator nodes;
    nodes.setRootNode(scene);
    const oxCNode* firstChild = scene->getFirstChild();
    for (oxCNode* n = nodes.findFirst(OX_NODE_TYPE_ANY); n; n = nodes.findNext()) {
        if (n == scene)
            continue;
        const oxNodeType type = n->getNodeType();
        // The scene's first child is kept even when hidden, but the two switches still apply to
        // it: with particles off, an emitter in that place goes too.
        if ((n->getOption(OX_NODE_HIDDEN) && n != firstChild) ||
            (!forceEffects && type == OX_NODE_TYPE_FORCE) ||
            (!particles && type == OX_NODE_TYPE_EMITTER))
            doomed.push_back(n);
    }
    // Last found first: a node's subtree goes before the node itself.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        oxCNode* n = *it;
        if (movie && isUnder(movie, n))
            movie = nullptr; // its camera went with it: nothing to time
        if (light && isUnder(light, n)) {
            // The shadow code's pointer to the sun is cleared before the light is deleted;
            // otherwise it would go on pointing at a freed node.
            if (oxCShadow::getSunLight() == light)
                oxCShadow::setSunLight(nullptr);
            light = nullptr;
        }
        n->unlink();
        delete n;
    }
}

void profileScene::prepareObjects(bool shadows) {
    // Walks the scene's direct children. Each object or morph there stands for its whole subtree:
    // object nodes below it get no shadow of their own, and the child itself gets the complex one.
    for (oxCNode* child = scene->getFirstChild(); child; child = child->getNext()) {
        const oxNodeType type = child->getNodeType();
        if (type != OX_NODE_TYPE_OBJECT && type != OX_NODE_TYPE_MORPH)
            continue;
        if (shadows) {
            oxCNodeIterator objects;
            objects.setRootNode(child);
            for (oxCNode* o = objects.findFirst(OX_NODE_TYPE_OBJECT); o; o = objects.findNext())
                if (o != child)
                    o->setShadowMode(oxSHADOW_NONE);
            child->setShadowMode(oxSHADOW_COMPLEX);
            // Marked as the engine marks the shadow textures it builds, so the device loads it
            // as one.
            if (oxCTexture* shadow = child->getShadowTexture(context)) {
                shadow->setUploadFlag(true);
                shadow->select();
            }
        }
        child->setPaletteOverride(0);
    }
}

std::string profileResultLine(const char* sceneFile, bool aborted, int32_t milliseconds) {
    char line[160];
    // The abort is tested first because an aborted run still brings a valid time, and a rate
    // worked out from it with the full 1000 frames would be too high.
    if (aborted) {
        std::snprintf(line, sizeof line, "Escape pressed - profile aborted");
    } else if (milliseconds < 0) {
        const char* why = milliseconds == profileScene::kSceneMissing ? "is not there"
                          : milliseconds == profileScene::kSceneUnreadable
                              ? "does not read"
                              : "has no movie with a camera";
        std::snprintf(line, sizeof line, "%s %s - nothing timed",
                      sceneFile ? sceneFile : "the scene", why);
    } else {
        const double seconds = double(milliseconds) * 0.001;
        // 20000 milliseconds are 20 seconds, and 1000 frames over that give 50 fps. A time of 0
        // prints a rate of 0.
        const double fps = seconds > 0.0 ? double(profileScene::kFrames) / seconds : 0.0;
        std::snprintf(line, sizeof line, "%3.3f secs for script... %3.3f fps", seconds, fps);
    }
    return line;
}
