// The keyword ids of the settings file, as "qopn_sym.h" numbers them (prefix "qopnID_", version
// 8): the reader and writer of the settings use these, never the names.
#pragma once

inline constexpr const char* QOPN_SYMBOL_FILE = "qopn_sym.h";
inline constexpr const char* QOPN_SYMBOL_PREFIX = "qopnID_";
inline constexpr int QOPN_SYMBOL_VERSION = 8;
inline constexpr const char* QOPN_OPTIONS_FILE = "options.qed";

enum qopnSymbol : int {
    QOPN_OPTIONS = 0,
    QOPN_DISPLAY = 3,
    QOPN_ROTATESPEED = 4,
    QOPN_PITCHSPEED = 5,
    QOPN_ZOOMSPEED = 6,
    QOPN_MOUSEAXES = 7, // 0 when the axes are swapped
    QOPN_MUSICVOLUME = 8,
    QOPN_SFXVOLUME = 9,
    QOPN_MASTERVOLUME = 10,
    QOPN_SPEECHVOLUME = 11,
    QOPN_SETTING12 = 12, // stored inverted
    QOPN_SETTING13 = 13, // stored inverted
    QOPN_NAME = 14,
    QOPN_ANTIALIASING = 15,
    QOPN_SPAREDISPLAYA = 16,
    QOPN_SPAREDISPLAYB = 17,
    QOPN_DETAILLEVEL = 18,
    QOPN_RESOLUTION = 19,
    QOPN_ON = 20, // also marks the current display's name
    QOPN_OFF = 21,
    QOPN_DETAILTEXTURES = 22,
    QOPN_REFLECTIONS = 23,
    QOPN_SHADOWS = 24,
    QOPN_SCREENFORMAT = 25,
    QOPN_TEXTUREFORMAT = 26,
    QOPN_LANGUAGE = 27,
    QOPN_SETTING28 = 28,
    QOPN_SPAREOPTION = 29,
    QOPN_SETTING30 = 30,
    QOPN_SCROLLSPEED = 31,
    QOPN_AMBIENTVOLUME = 32,
    QOPN_SETTING33 = 33,
    QOPN_GAMMA = 34,
    QOPN_ADAPTER = 35,
    QOPN_MIPMAPPING = 36,
    QOPN_VSYNC = 37,
    QOPN_FORCEFX = 38,
    QOPN_PARTICLES = 39,
    QOPN_TEXTUREFORMATS = 40,
    QOPN_SCREENFORMATS = 41,
    QOPN_UNAVAILABLE = 42
};
