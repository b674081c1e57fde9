// The dialog layouts and the program icon, drawn at start: a monitor showing rising bars.
#include "setupresources.h"

#include <iterator>

namespace {

// Keeps the two dialog layouts as constant tables and paints the program icon in memory at start.
// Each dlgTemplate points at its control table and takes the row count from std::size, so a row
// added to a table is counted without a second edit. In the main table dlgStyleGroup splits the
// rows into runs: the screen radio buttons, the texture radio buttons, then the detail box and
// what follows, so row order matters. registerSetupIcon draws rectangles into g_iconPixels through
// fill and then offers that array as the icon.
const dlgControlTemplate kSetupControls[] = {
    {IDC_DEVICE_LABEL, dlgKindStaticText, 15, 5, 140, 10, "Device Selection", 0, 0},
    {IDC_DEVICES, dlgKindComboBox, 15, 15, 230, 60, nullptr, 0, 0},
    {dlgIDOK, dlgKindDefPushButton, 260, 15, 50, 14, "Close", 0, 0},
    {IDC_RESULTS, dlgKindListBox, 15, 30, 230, 50, nullptr, dlgStyleNoSelect, 0},
    {IDC_RESOLUTION_LABEL, dlgKindStaticText, 15, 90, 140, 8, "Resolution Selection", 0, 0},
    {IDC_RESOLUTIONS, dlgKindComboBox, 15, 100, 230, 75, nullptr, 0, 0},
    {IDC_SCREEN_GROUP, dlgKindGroupBox, 15, 120, 100, 25, "Screen Format", 0, 0},
    {IDC_SCREEN16, dlgKindRadioButton, 25, 130, 34, 10, "16-Bit", dlgStyleGroup, 0},
    {IDC_SCREEN32, dlgKindRadioButton, 70, 130, 34, 10, "32-Bit", 0, 0},
    {IDC_TEXTURE_GROUP, dlgKindGroupBox, 130, 120, 115, 25, "Texture Format", 0, 0},
    {IDC_TEXTURE8, dlgKindRadioButton, 135, 130, 30, 10, "8-Bit", dlgStyleGroup, 0},
    {IDC_TEXTURE16, dlgKindRadioButton, 170, 130, 34, 10, "16-Bit", 0, 0},
    {IDC_TEXTURE32, dlgKindRadioButton, 205, 130, 34, 10, "32-Bit", 0, 0},
    {IDC_DETAIL_GROUP, dlgKindGroupBox, 47, 150, 198, 55, "Detail Options", dlgStyleGroup, 0},
    {IDC_PICTURE, dlgKindPicture, 15, 165, 20, 20, nullptr, 0, IDI_SETUP},
    {IDC_REFLECTIONS, dlgKindCheckBox, 52, 159, 85, 10, "Reflections", 0, 0},
    {IDC_SHADOWS, dlgKindCheckBox, 52, 169, 85, 10, "Shadows", 0, 0},
    {IDC_DETAILTEXTURES, dlgKindCheckBox, 52, 179, 85, 10, "Detail Textures", 0, 0},
    {IDC_FORCEFX, dlgKindCheckBox, 52, 189, 85, 10, "Force FX", 0, 0},
    {IDC_MIPMAPPING, dlgKindCheckBox, 151, 159, 85, 10, "Mipmapping", 0, 0},
    {IDC_ANTIALIASING, dlgKindCheckBox, 151, 169, 85, 10, "Antialiasing", 0, 0},
    {IDC_PARTICLES, dlgKindCheckBox, 151, 179, 85, 10, "Particles", 0, 0},
    {IDC_VSYNC, dlgKindCheckBox, 151, 189, 85, 10, "Use V Sync", 0, 0},
    {IDC_FOCUS, dlgKindPushButton, 260, 140, 50, 15, "Button1", dlgStyleHidden, 0},
    {IDC_PROFILE, dlgKindPushButton, 260, 167, 50, 15, "Profile", 0, 0},
    {IDC_SYSTEMINFO, dlgKindPushButton, 260, 187, 50, 15, "System Info",
     dlgStyleHidden | dlgStyleDisabled, 0},
};

// IDC_SYSTEMINFO also stands in the table above, there for a button, so a lookup by this id has to
// go through the right dialog.
const dlgControlTemplate kSystemInfoControls[] = {
    {dlgIDOK, dlgKindPushButton, 190, 120, 50, 14, "Close", 0, 0},
    {IDC_SYSTEMINFO, dlgKindListBox, 5, 5, 235, 105, nullptr, dlgStyleNoSelect, 0},
};

constexpr int kIconSize = 32;
// Stored row by row, pixel (x, y) at y * 32 + x, in static storage so that the pixels outlast
// registerSetupIcon.
uint32_t g_iconPixels[kIconSize * kIconSize];

// Both corners are inclusive: (2, 3) to (29, 22) paints 28 by 20 pixels. Nothing is clipped, so
// coordinates must stay within 0..31; an x of 32 would land in the next row.
void fill(int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            g_iconPixels[y * kIconSize + x] = argb;
}

} // namespace

const dlgTemplate setupDialogResource = {
    IDD_SETUP,      "Amber Legion Video Setup",        320, 212, 8,
    kSetupControls, int32_t(std::size(kSetupControls))};

const dlgTemplate systemInfoDialogResource = {IDD_SYSTEMINFO,
                                              "System Info",
                                              247,
                                              141,
                                              8,
                                              kSystemInfoControls,
                                              int32_t(std::size(kSystemInfoControls))};

// Paints from back to front, each rectangle covering part of an earlier one, so the order of the
// calls makes the picture.
void registerSetupIcon() {
    const uint32_t black = 0xFF101010u, grey = 0xFFA8A8A8u, screen = 0xFF1C3C8Cu;
    const uint32_t amber = 0xFFF0B020u, red = 0xFFD03020u;
    fill(0, 0, kIconSize - 1, kIconSize - 1, 0x00000000u); // transparent
    fill(1, 2, 30, 23, black);                             // the monitor's case
    fill(2, 3, 29, 22, grey);
    fill(4, 5, 27, 20, black); // the screen
    fill(5, 6, 26, 19, screen);
    const int heights[5] = {3, 5, 8, 10, 12}; // rising bars: the frame rate measured
    // Bar 0 covers x 7..9 and y 15..18; bar 4 covers x 23..25 and y 6..18. A height of 12 thus
    // reaches the screen's top row, and a larger one would run into the frame.
    for (int i = 0; i < 5; ++i)
        fill(7 + i * 4, 18 - heights[i], 9 + i * 4, 18, i == 4 ? red : amber);
    fill(13, 24, 18, 26, grey); // the stand
    // The grey laid over this leaves a black edge at the left, right and bottom only, so the foot
    // joins the stand above it.
    fill(8, 27, 23, 29, black);
    fill(9, 27, 22, 28, grey);
    dlgRegisterIcon(IDI_SETUP, dlgIcon{kIconSize, kIconSize, g_iconPixels});
}
