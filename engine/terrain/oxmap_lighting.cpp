// oxCMap: the normals of the points from the height field, and their lit colours from the map's
// directional lights, the scene's ambient colour and the map's colour factors (or, in contour
// mode, from the height); the rule that decides when every point is relit.
#include "oxmap.h"

#include "oxlight.h"
#include "oxmapnumbers.h"
#include "oxscene.h"

#include <algorithm>

void oxCMap::update_point_normal(int x, int z) {
    if (!is_valid_point(x, z))
        return;
    // Missing neighbours at the border count as height 0.
    const auto h = [this](int i, int j) { return heightOrZero(i, j); };
    const float s = 0.70710677f;
    const float nx = (h(x - 1, z - 1) + h(x - 1, z + 1) - h(x + 1, z - 1) - h(x + 1, z + 1)) * s +
                     h(x - 1, z) - h(x + 1, z);
    const float ny = 9.656855f;
    const float nz = (h(x - 1, z - 1) + h(x + 1, z - 1) - h(x - 1, z + 1) - h(x + 1, z + 1)) * s +
                     h(x, z - 1) - h(x, z + 1);
    oxCVector3d n(nx, ny, nz);
    const float q = nx * nx + ny * ny + nz * nz;
    if (q != 0.0f)
        n *= oxFastSqrtInv(q);
    pointRecord(x, z).normal = n;
}

void oxCMap::update_normals() {
    for (int z = 0; points && z <= grid_dim; ++z)
        for (int x = 0; x <= grid_dim; ++x)
            update_point_normal(x, z);
}

void oxCMap::update_point_lighting(int x, int z) {
    if (!is_valid_point(x, z))
        return;
    _oxMapPoint& p = pointRecord(x, z);
    if (map_flags & OX_MAP_CONTOURS) {
        const int v = heightUnits(p.height);
        float t = v > contour_low ? 1.0f : 0.0f; // a range without width
        if (contour_high > contour_low)
            t = float(std::clamp(v, contour_low, contour_high) - contour_low) /
                float(contour_high - contour_low);
        p.litColour = interpolate(contour_low_colour, contour_high_colour, t);
        return;
    }
    const oxCVector3d& n = p.normal;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (lighting_stamp == 0) {
        // No lights: a fixed light from above and to the side.
        r = g = b = 1.4f * (0.642f * n.y - 0.541f * (n.x + n.z));
    } else if (lighting_stamp > 0 && light_list) {
        // A light on the back of the surface darkens it: negative terms are kept.
        const int count = std::min(lighting_stamp, light_list->count);
        for (int i = 0; i < count; ++i) {
            oxCLight* light = (*light_list)[i];
            const oxCColour& c = light->getColour();
            const float k = light->getMultiplier() * (light->getDirection() * n) * (-1.0f / 255.0f);
            r += k * float(c.getRed());
            g += k * float(c.getGreen());
            b += k * float(c.getBlue());
        }
    }
    oxCScene* s = getScene();
    const oxCColour a = s ? s->getAmbientColour() : oxCColour(0, 0, 0, 255);
    const oxCColour& c = p.colour;
    const int red =
        oxMapChannel(float(c.getRed()) * diffuse[0] * r + float(a.getRed()) * ambient[0]);
    const int green =
        oxMapChannel(float(c.getGreen()) * diffuse[1] * g + float(a.getGreen()) * ambient[1]);
    const int blue =
        oxMapChannel(float(c.getBlue()) * diffuse[2] * b + float(a.getBlue()) * ambient[2]);
    p.litColour = oxCColour(red, green, blue, p.litColour.getAlpha());
}

void oxCMap::update_lighting() {
    for (int x = 0; points && x <= grid_dim; ++x)
        for (int z = 0; z <= grid_dim; ++z)
            update_point_lighting(x, z);
}

void oxCMap::checkLighting() {
    createLightList();
    const int count = light_list ? light_list->count : 0;
    bool relight = count != lighting_stamp;
    // With the same lights as last time, a light that reports a change relights; when the count
    // changed the flags wait for the next frame.
    for (int i = 0; !relight && count >= 1 && i < count; ++i)
        relight = (*light_list)[i]->getFlag(OX_LIGHT_CHANGED);
    if (count == lighting_stamp)
        for (int i = 0; i < count; ++i)
            (*light_list)[i]->clearFlag(OX_LIGHT_CHANGED);
    lighting_stamp = count;
    if (relight)
        update_lighting();
    destroyLightList();
}

void oxCMap::setContourParameters(int low, int high, const oxCColour& lowColour,
                                  const oxCColour& highColour) {
    contour_low = low;
    contour_high = high;
    contour_low_colour = lowColour;
    contour_high_colour = highColour;
}
