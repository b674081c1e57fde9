// The set-up program's resources: its two dialogs as laid out in dialog units, their control
// ids, and the program icon.
#pragma once

#include "dlgresource.h"

#include <cstdint>

enum : int32_t {
    IDD_SETUP = 102,
    IDI_SETUP = 129,
    IDD_SYSTEMINFO = 130,

    IDC_SYSTEMINFO = 1001, // the button on the main dialog; the list on the system-info dialog
    IDC_DEVICES = 1002,
    IDC_RESULTS = 1003,
    IDC_SCREEN16 = 1004,
    IDC_SCREEN32 = 1005,
    IDC_TEXTURE8 = 1006,
    IDC_TEXTURE16 = 1007,
    IDC_TEXTURE32 = 1008,
    IDC_RESOLUTIONS = 1009,
    IDC_PROFILE = 1010,
    IDC_PICTURE = 1011,
    IDC_REFLECTIONS = 1013,
    IDC_SHADOWS = 1014,
    IDC_DETAILTEXTURES = 1015,
    IDC_MIPMAPPING = 1016,
    IDC_ANTIALIASING = 1017,
    IDC_PARTICLES = 1018,
    IDC_FORCEFX = 1019,
    IDC_VSYNC = 1020,
    IDC_DEVICE_LABEL = 1021,
    IDC_RESOLUTION_LABEL = 1022,
    IDC_SCREEN_GROUP = 1023,
    IDC_TEXTURE_GROUP = 1024,
    IDC_DETAIL_GROUP = 1025,
    IDC_FOCUS = 1026, // hidden: takes the focus while a profile runs
};

// Dialog 102, the main dialog, and dialog 130, the system information.
extern const dlgTemplate setupDialogResource;
extern const dlgTemplate systemInfoDialogResource;

// Offers the program icon as icon resource 129.
void registerSetupIcon();
