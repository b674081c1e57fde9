// Keywords of the settings file "options.qed". A keyword's id is the position of its
// line among the keyword lines below, counted from 0; the value after the name is not read
// and is kept equal to it. The ids are fixed: never remove, insert or reorder a line.
// Names are letters only. Ids 1, 2, 16, 17 and 29 carry no setting.
#define Version 8
#define qopnID_OPTIONS 0
#define qopnID_SPAREONE 1
#define qopnID_SPARETWO 2
#define qopnID_DISPLAY 3
#define qopnID_ROTATESPEED 4
#define qopnID_PITCHSPEED 5
#define qopnID_ZOOMSPEED 6
#define qopnID_MOUSEAXES 7
#define qopnID_MUSICVOLUME 8
#define qopnID_SFXVOLUME 9
#define qopnID_MASTERVOLUME 10
#define qopnID_SPEECHVOLUME 11
#define qopnID_SETTINGTWELVE 12
#define qopnID_SETTINGTHIRTEEN 13
#define qopnID_NAME 14
#define qopnID_ANTIALIASING 15
#define qopnID_SPAREDISPLAYA 16
#define qopnID_SPAREDISPLAYB 17
#define qopnID_DETAILLEVEL 18
#define qopnID_RESOLUTION 19
#define qopnID_ON 20
#define qopnID_OFF 21
#define qopnID_DETAILTEXTURES 22
#define qopnID_REFLECTIONS 23
#define qopnID_SHADOWS 24
#define qopnID_SCREENFORMAT 25
#define qopnID_TEXTUREFORMAT 26
#define qopnID_LANGUAGE 27
#define qopnID_SETTINGTWENTYEIGHT 28
#define qopnID_SPAREOPTION 29
#define qopnID_SETTINGTHIRTY 30
#define qopnID_SCROLLSPEED 31
#define qopnID_AMBIENTVOLUME 32
#define qopnID_SETTINGTHIRTYTHREE 33
#define qopnID_GAMMA 34
#define qopnID_ADAPTER 35
#define qopnID_MIPMAPPING 36
#define qopnID_VSYNC 37
#define qopnID_FORCEFX 38
#define qopnID_PARTICLES 39
#define qopnID_TEXTUREFORMATS 40
#define qopnID_SCREENFORMATS 41
#define qopnID_UNAVAILABLE 42
