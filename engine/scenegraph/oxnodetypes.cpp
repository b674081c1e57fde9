// The node types that scene scripts name, one entry each (see oxnodetypes.h).
#include "oxnodetypes.h"

#include "oxarray.h"
#include "oxartist.h"
#include "oxcamera.h"
#include "oxdeflector.h"
#include "oxdummy.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxflamegenerator.h"
#include "oxforce.h"
#include "oxgroup.h"
#include "oxinstance.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmorph.h"
#include "oxmovie.h"
#include "oxobject.h"
#include "oxpath.h"
#include "oxplane.h"
#include "oxplayer.h"
#include "oxripple.h"
#include "oxscaler.h"
#include "oxselectionbox.h"
#include "oxskybox.h"
#include "oxslider.h"
#include "oxspinner.h"
#include "oxsprite.h"
#include "oxswitch.h"
#include "oxtrailgenerator.h"
#include "oxtrigger.h"
#include "oxweather.h"

namespace {

// The older map block keeps its heights in the script and is read by the map's converter.
bool readOlderMap(oxCNode* node, oxCScript* script) {
    // The cast has no run-time check. It holds because this reader is named only in the
    // oxID_TERRAIN entry, whose create makes an oxCMap; naming it in an entry for another class
    // would read through a wrongly typed pointer. The converter's result becomes the block's
    // result.
    return static_cast<oxCMap*>(node)->convertScript(script);
}

// One line a type, in the order of the keywords' ids. A map is never copied: it owns its
// terrain points, and no caller copies one.
const oxNodeTypeEntry kNodeTypes[] = {
    oxnodetypes::entry<oxCObject>(oxID_OBJECT, OX_NODE_TYPE_OBJECT),
    oxnodetypes::entry<oxCArray>(oxID_ARRAY, OX_NODE_TYPE_ARRAY),
    oxnodetypes::entry<oxCCamera>(oxID_CAMERA, OX_NODE_TYPE_CAMERA),
    oxnodetypes::entry<oxCGroup>(oxID_GROUP, OX_NODE_TYPE_GROUP),
    oxnodetypes::entry<oxCLight>(oxID_LIGHT, OX_NODE_TYPE_LIGHT),
    oxnodetypes::entry<oxCSpinner>(oxID_SPINNER, OX_NODE_TYPE_SPINNER),
    oxnodetypes::entry<oxCPlayer>(oxID_PLAYER, OX_NODE_TYPE_PLAYER),
    oxnodetypes::entry<oxCSlider>(oxID_SLIDER, OX_NODE_TYPE_SLIDER),
    oxnodetypes::entry<oxCPath>(oxID_PATH, OX_NODE_TYPE_PATH),
    oxnodetypes::uncopied<oxCInstance>(oxID_INSTANCE, OX_NODE_TYPE_INSTANCE),
    {oxID_TERRAIN, OX_NODE_TYPE_MAP, &oxnodetypes::create<oxCMap>, nullptr, &readOlderMap},
    oxnodetypes::entry<oxCSkyBox>(oxID_SKYBOX, OX_NODE_TYPE_SKYBOX),
    oxnodetypes::entry<oxCSelectionBox>(oxID_SELECTIONBOX, OX_NODE_TYPE_SELECTIONBOX),
    oxnodetypes::entry<oxCSprite>(oxID_SPRITE, OX_NODE_TYPE_SPRITE),
    oxnodetypes::entry<oxCSwitch>(oxID_SWITCH, OX_NODE_TYPE_SWITCH),
    oxnodetypes::entry<oxCDeflector>(oxID_DEFLECTOR, OX_NODE_TYPE_DEFLECTOR),
    oxnodetypes::entry<oxCDummy>(oxID_DUMMY, OX_NODE_TYPE_DUMMY),
    oxnodetypes::entry<oxCMorph>(oxID_MORPH, OX_NODE_TYPE_MORPH),
    oxnodetypes::entry<oxCScaler>(oxID_SCALER, OX_NODE_TYPE_SCALER),
    oxnodetypes::entry<oxCForce>(oxID_FORCE, OX_NODE_TYPE_FORCE),
    oxnodetypes::entry<oxCEmitter>(oxID_EMITTER, OX_NODE_TYPE_EMITTER),
    oxnodetypes::entry<oxCExploder>(oxID_EXPLODER, OX_NODE_TYPE_EXPLODER),
    oxnodetypes::entry<oxCPlane>(oxID_PLANE, OX_NODE_TYPE_PLANE),
    oxnodetypes::entry<oxCTrailGenerator>(oxID_TRAILGEN, OX_NODE_TYPE_TRAILGEN),
    oxnodetypes::entry<oxCFlameGenerator>(oxID_FLAMEGEN, OX_NODE_TYPE_FLAMEGEN),
    oxnodetypes::uncopied<oxCMap>(oxID_MAP, OX_NODE_TYPE_MAP),
    oxnodetypes::entry<oxCWeatherSystem>(oxID_WEATHER, OX_NODE_TYPE_WEATHER),
    oxnodetypes::entry<oxCRipple>(oxID_RIPPLE, OX_NODE_TYPE_RIPPLE),
    oxnodetypes::entry<oxCArtist>(oxID_ARTIST, OX_NODE_TYPE_ARTIST),
    oxnodetypes::entry<oxCTrigger>(oxID_TRIGGER, OX_NODE_TYPE_TRIGGER),
    oxnodetypes::entry<oxCMovie>(oxID_MOVIE, OX_NODE_TYPE_MOVIE),
};

} // namespace

namespace oxnodetypes {

// Walks the table from the top and stops at the first match. Each keyword is listed once, so the
// order of the entries does not affect this lookup. The result points into the constant table: it
// stays valid for the whole run and is not the caller's to delete.
const oxNodeTypeEntry* byKeyword(int keyword) {
    for (const oxNodeTypeEntry& e : kNodeTypes)
        if (e.keyword == keyword)
            return &e;
    // Callers have to test for null before they reach for create or read.
    return nullptr;
}

// The order of the entries matters here, because OX_NODE_TYPE_MAP is listed twice. Looking it up
// gives the oxID_TERRAIN entry, which stands before the oxID_MAP one. Both make an oxCMap and both
// have a null clone, so making and copying come out the same, but keyword and read are those of
// the older block.
const oxNodeTypeEntry* byType(oxNodeType type) {
    for (const oxNodeTypeEntry& e : kNodeTypes)
        if (e.type == type)
            return &e;
    // A found entry can still hold a null clone, so a caller that copies nodes has two things to
    // test.
    return nullptr;
}

} // namespace oxnodetypes
