// Names of the engine keyword ids, and loading of the engine keyword table.
#include "oxkeywords.h"

#include "oxscript.h"

namespace {
const char* const kNames[oxNUM_KEYWORDS] = {
    "scene", "name", "texture", "material", "mesh", "vertex", "poly", "file", "geometry", "points",
    "wireframe", "solid", "texturing", "off", "affine", "perspective", "shading", "flat", "gouraud",
    "masking", "on", "alpha", "clamp", "envmap", "fogging", "colour", "opacity", "ambient",
    "diffuse", "specular", "highlight", "backfacecull", "maskcolour", "fps", "size", "option",
    "optionthirtytwo", "optionsixteen", "normals", "colours", "object", "part", "array", "parent",
    "spacing", "camera", "near", "far", "fov", "zoom", "type", "parallel", "group", "light",
    "point", "directional", "spot", "spotalt", "multiplier", "coneangle", "range", "state",
    "spinner", "axis", "x", "y", "z", "startscale", "maxposition", "time", "player", "mode",
    "ground", "freemovement", "movespeed", "paramone", "turnspeed", "paramthree", "paramfour",
    "paramfive", "paramsix", "node", "pivotpoint", "orientation", "reserveda", "location",
    "reservedb", "scaling", "animator", "origin", "finished", "loopforward", "loopbackward",
    "pingpong", "playonce", "fog", "fogcolour", "fogoffset", "fogdensity", "fognear", "fogfar",
    "slider", "obsoletea", "path", "instance", "options", "showbounds", "atcamera",
    "locktranslation", "lockrotation", "default", "grid", "gridcolours", "gridspacing", "optiona",
    "showmarker", "terrain", "gridsize", "sparea", "skybox", "radius", "front", "back", "left",
    "right", "top", "bottom", "obsoleteb", "spareb", "sparec", "spared", "sparee", "sparef",
    "modulate", "spareg", "spareh", "bitmap", "sparei", "tiling", "sparej", "sparek", "sparel",
    "sparem", "optionb", "pickable", "userflag", "secondtexture", "sparen", "hidden", "obsoletec",
    "spareo", "lodscale", "reservedc", "selectionbox", "obsoleted", "emissionrate", "shape",
    "boxsize", "sphere", "placement", "sparep", "surface", "direction", "forward", "outward",
    "scale", "velocity", "spareq", "delay", "sparer", "hiddenline", "sprite", "centre", "uvrect",
    "billboard", "upright", "invisible", "gradientsize", "gradient", "layerinta", "obsoletee",
    "rate", "updatemode", "everyframe", "periodic", "continuous", "framestep", "framerate", "water",
    "free", "optioneleven", "optiontwo", "target", "onground", "aligntoground", "altitude",
    "switch", "manual", "animated", "lod", "waypoint", "collision", "land", "square", "orbit",
    "obsoletef", "spares", "sparet", "deflector", "spareu", "strength", "vertexalpha", "sparev",
    "additive", "reflection", "renderinfo", "framerange", "translation", "rotation", "pivot",
    "texcoords", "counts", "position", "texcoord", "triangle", "sparew", "heightrow", "layer",
    "layerkindtwo", "layerkindthree", "layerintb", "layerintc", "layerrow", "blendrow", "layers",
    "layerintd", "cube", "camerafacing", "rendermode", "ambientcolour", "dummy", "orient", "bank",
    "spline", "chaos", "sparex", "angle", "duration", "singlefragment", "glow", "selfillumination",
    "layerinte", "startdelay", "waterrow", "sparey", "mass", "sparez", "bounce", "fade",
    "framelist", "friction", "sine", "morph", "scaler", "force", "emitter", "phase", "maprowa",
    "attenuation", "local", "collisionmode", "stop", "rebound", "rendershape", "kindzero",
    "kindsix", "kindeight", "cylinder", "spawnamount", "spawndelay", "spawnmode",
    "variableduration", "scrollrate", "tileframe", "modulation", "affectmode", "global", "step",
    "attributes", "trailcolour", "exploder", "band", "halfangle", "plane", "twosided", "density",
    "maxrebounds", "cyclelength", "generationmode", "spareaa", "spareab", "palette", "mapints",
    "shadow", "layerkindfive", "flare", "beam", "effect", "fadein", "fadeout", "flash", "blink",
    "flicker", "damping", "seed", "fixedmass", "buoyancy", "trailgen", "ribbon", "taper", "split",
    "bridge", "trailsize", "night", "reservedd", "kflist", "sequence", "frame", "loop", "maplight",
    "face", "timeofday", "maprowb", "enabled", "colourrow", "optionten", "multitexture",
    "diffusecolour", "specularcolour", "mapextra", "reverseclip", "detail", "flamegen", "bias",
    "vertexmapsize", "vertexmap", "collisionmethod", "spareac", "map", "weather", "ripple",
    "amplitude", "wavelength", "decay", "culling", "artist", "obsoleteg", "details", "trigger",
    "database", "model", "sparead", "movie",
};
} // namespace

const char* oxKeywordName(int id) { return (id >= 0 && id < oxNUM_KEYWORDS) ? kNames[id] : nullptr; }

bool oxLoadKeywords() { return oxCScript::loadSymbols(oxKEYWORD_FILE, oxKEYWORD_PREFIX, -1); }
