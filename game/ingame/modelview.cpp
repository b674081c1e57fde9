// The model views of the object types: how far the camera stands from a type's model, how the
// model is moved and turned, in the command panel's and the model images' previews
// (getModelView) and on the in-game help pages (getHelpModelView).
#include "ingame/userinterface.h"

#include "oxlockstep.h"

namespace {

// Looks up by object type how a model is placed in front of the preview camera. Two tables of
// these rows serve the two public getters, which share findRow for the search and answer for
// handing out the row, and differ only in their table and in the distance given for an unknown
// type. The panel table is constant, while tuneHelpModelView changes the help table in place, so
// its adjustments show in the next getHelpModelView and last until the program ends.
struct modelViewRow {
    int32_t key;
    float distance;
    float x, y, z;
    float angle;
};

// A distance of 0 gives no override (the row's offset and angle still answer).
constexpr modelViewRow kPanelViews[] = {
    {46, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {52, 1.8f, 0.0f, 0.0f, 0.0f, 225.0f},
    {53, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {56, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {47, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {35, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {49, 3.25f, 0.0f, 0.0f, 0.0f, 225.0f},  {33, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {32, 4.55f, 0.0f, 0.0f, 0.0f, 225.0f},  {59, 1.8f, 0.0f, 0.0f, 0.0f, 225.0f},
    {54, 0.9f, 0.0f, 0.0f, 0.0f, 225.0f},   {34, 5.44f, 0.75f, 0.0f, 0.0f, 225.0f},
    {48, 4.66f, 0.0f, 0.0f, 0.0f, 225.0f},  {38, 5.15f, 0.0f, 0.0f, 0.0f, 225.0f},
    {44, 5.44f, 0.0f, 0.0f, 0.0f, 225.0f},  {9, 0.75f, 0.0f, 0.75f, 0.0f, 225.0f},
    {2, 0.58f, 0.0f, 0.0f, 0.0f, 225.0f},   {248, 0.62f, 0.0f, 0.0f, 0.0f, 225.0f},
    {3, 0.58f, 0.0f, 0.0f, 0.0f, 225.0f},   {4, 0.75f, 0.0f, 0.0f, 0.0f, 225.0f},
    {1, 0.58f, 0.0f, 0.0f, 0.0f, 225.0f},   {8, 0.65f, 0.0f, 0.0f, 0.0f, 225.0f},
    {5, 0.58f, 0.0f, 0.0f, 0.0f, 225.0f},   {6, 0.58f, 0.0f, 0.0f, 0.0f, 225.0f},
    {7, 0.58f, 0.0f, 0.0f, 0.0f, 225.0f},   {18, 1.25f, 0.0f, 0.0f, 0.0f, 225.0f},
    {17, 1.0f, 0.0f, -0.9f, 0.0f, 225.0f},  {39, 3.25f, 0.0f, 0.0f, 0.0f, 225.0f},
    {40, 3.45f, 0.0f, -1.5f, 0.0f, 135.0f}, {55, 3.45f, 0.0f, -1.5f, 0.0f, 135.0f},
    {16, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {15, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {11, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {12, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {10, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {13, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {14, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {19, 1.25f, 0.0f, 0.0f, 0.0f, 225.0f},
    {27, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {29, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {28, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {31, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},
    {30, 0.0f, 1.0f, 0.0f, 0.0f, 225.0f},   {24, 0.0f, 0.0f, 1.0f, 0.0f, 225.0f},
    {71, 0.58f, 0.0f, -1.7f, 0.0f, 225.0f}, {75, 0.58f, 0.0f, -1.7f, 0.0f, 225.0f},
    {73, 0.58f, 0.0f, -1.7f, 0.0f, 225.0f}, {72, 0.58f, 0.0f, -1.7f, 0.0f, 225.0f},
    {74, 0.58f, 0.0f, -1.7f, 0.0f, 225.0f}, {20, 2.25f, 0.2f, 1.0f, 0.0f, 225.0f},
    {21, 2.25f, 0.2f, 1.0f, 0.0f, 225.0f},  {22, 4.25f, 0.75f, 1.5f, 0.0f, 225.0f},
    {25, 1.95f, 0.8f, 1.5f, 0.0f, 225.0f},  {26, 1.95f, 0.8f, 1.5f, 0.0f, 225.0f},
};

// Changed in memory by the help pages' model tuning.
modelViewRow kHelpViews[] = {
    {36, 7.3f, 0.0f, -2.8f, 0.0f, 315.0f},  {35, 4.44f, 0.0f, -2.1f, 0.0f, 315.0f},
    {32, 3.45f, 0.0f, -2.0f, 0.0f, 210.0f}, {33, 5.3f, 1.6f, -3.5f, 0.0f, 205.0f},
    {59, 1.9f, 0.1f, -1.7f, 0.0f, 115.0f},  {46, 2.3f, 0.0f, -1.5f, 0.0f, 55.0f},
    {34, 5.0f, -0.3f, 0.5f, 0.0f, 145.0f},  {47, 4.45f, 0.0f, 0.7f, 0.0f, 140.0f},
    {51, 6.3f, 1.4f, -2.6f, 3.0f, 225.0f},  {48, 4.2f, -0.1f, -1.5f, 0.0f, 185.0f},
    {40, 4.3f, 0.0f, -4.9f, 0.0f, 220.0f},  {38, 4.7f, 0.0f, -2.0f, 0.0f, 200.0f},
    {49, 2.45f, 0.0f, -1.0f, 0.0f, 135.0f}, {44, 4.44f, 0.0f, -2.3f, 0.0f, 110.0f},
    {37, 6.0f, 2.5f, -1.9f, 0.0f, 45.0f},   {52, 1.4f, 0.6f, -1.3f, 0.0f, 295.0f},
    {54, 0.95f, 0.5f, -0.9f, 0.0f, 235.0f}, {53, 1.8f, 0.9f, -1.0f, 0.0f, 235.0f},
    {56, 2.85f, 0.4f, -1.5f, 0.0f, 20.0f},  {55, 3.75f, 0.0f, -5.2f, 0.0f, 215.0f},
    {2, 0.65f, 0.1f, 0.4f, 0.0f, 185.0f},   {9, 0.7f, 0.1f, 0.4f, 0.0f, 185.0f},
    {3, 0.63f, 0.0f, 0.4f, 0.0f, 205.0f},   {4, 0.8f, 0.0f, 0.4f, 0.0f, 215.0f},
    {1, 0.65f, 0.0f, 0.4f, 0.0f, 195.0f},   {8, 0.56f, 0.0f, 0.4f, 0.0f, 195.0f},
    {5, 0.62f, 0.0f, 0.4f, 0.0f, 195.0f},   {6, 0.62f, 0.0f, 0.4f, 0.0f, 190.0f},
    {7, 0.64f, 0.0f, 0.4f, 0.0f, 205.0f},   {16, 1.01f, 0.5f, -0.6f, 0.0f, 225.0f},
    {15, 1.4f, 0.9f, -0.8f, 0.0f, 225.0f},  {11, 0.9f, 0.6f, -0.5f, 0.0f, 235.0f},
    {17, 1.1f, 0.5f, -0.8f, 0.0f, 235.0f},  {13, 1.01f, 0.5f, -0.5f, 0.0f, 235.0f},
    {12, 1.01f, 0.5f, -0.4f, 0.0f, 235.0f}, {10, 1.4f, 1.0f, -0.7f, 0.0f, 235.0f},
    {14, 1.3f, 0.7f, -0.9f, 0.0f, 235.0f},  {19, 1.35f, 1.1f, -0.3f, 0.0f, 215.0f},
    {18, 1.45f, 0.4f, -1.0f, 0.0f, 210.0f}, {20, 1.35f, 0.4f, 0.3f, 0.0f, 225.0f},
    {21, 1.25f, 0.1f, 0.3f, 0.0f, 220.0f},  {22, 3.9f, 2.7f, 1.0f, 0.0f, 210.0f},
    {26, 1.8f, 1.1f, 1.0f, 0.0f, 215.0f},   {24, 0.95f, 0.7f, 0.5f, 0.0f, 220.0f},
    {25, 1.8f, 1.6f, 0.6f, 0.0f, 215.0f},   {27, 1.3f, 1.2f, -0.4f, 0.0f, 235.0f},
    {29, 1.95f, 2.4f, -0.7f, 0.0f, 235.0f}, {28, 2.0f, 2.3f, -0.1f, 0.0f, 225.0f},
    {30, 2.7f, 2.7f, -0.2f, 0.0f, 235.0f},  {31, 2.1f, 1.5f, -0.9f, 0.0f, 235.0f},
    {0, 5.0f, 0.0f, 0.0f, 0.0f, 225.0f},    {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},      {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
};

// A linear search in which the first match wins, so a second row with the same key would never be
// found. The array's size is deduced, so rows can be added without keeping a count. The pointer
// refers into the table itself and shows later tuning.
template <size_t N> const modelViewRow* findRow(const modelViewRow (&table)[N], int32_t key) {
    for (const modelViewRow& row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}

// Without a row, offset and angle are left untouched, so callers must set their own defaults
// first. For type 17 of the panel table the offset becomes (0, -0.9, 0), the angle 225 and the
// result 1.0.
float answer(const modelViewRow* row, oxCVector3d& offset, float& angle, float none) {
    if (!row)
        return none;
    offset = oxCVector3d(row->x, row->y, row->z);
    angle = row->angle;
    return row->distance;
}

} // namespace

// A result of 0 has two meanings. Type 36 has no row here, so nothing is written, while type 46
// has a row with distance 0 and still sets the offset (1, 0, 0) and the angle 225.
float getModelView(int32_t type, oxCVector3d& offset, float& angle) {
    return answer(findRow(kPanelViews, type), offset, angle, 0.0f);
}

// An unknown type gives 1.0 instead of 0, as with type 39, which only the panel table has. Type 0
// does find a row, the first of the spare ones, and gets 5.0.
float getHelpModelView(int32_t type, oxCVector3d& offset, float& angle) {
    return answer(findRow(kHelpViews, type), offset, angle, 1.0f);
}

// The values are steps added to the row, not new settings, so repeated calls accumulate. There is
// no parameter for z, which stays as the table has it.
bool tuneHelpModelView(int32_t type, float distance, float x, float y, float angle) {
    // The rows up to the first of type 0: the spare rows after it are not the help's.
    for (modelViewRow& row : kHelpViews) {
        // Tested before the key is compared, so type 0 is always refused and the row that
        // getHelpModelView finds for it cannot be tuned.
        if (row.key == 0)
            return false;
        if (row.key != type)
            continue;
        // No limits are applied: a step of -0.5 on type 36 turns 7.3 into 6.8, and enough such
        // steps take the distance below zero.
        row.distance += distance;
        row.x += x;
        row.y += y;
        row.angle += angle;
        return true;
    }
    // Reached only if the table has no row of type 0 to stop the loop.
    return false;
}
