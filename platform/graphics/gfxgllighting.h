// Vertex lighting on the CPU for the draws that a ranged light takes part in. OpenGL's fixed
// function has no light range: a point or spot light lights every vertex, however far, while
// the device stands in for one whose lights reach no vertex beyond their range. Such draws are
// lit here, vertex by vertex with OpenGL's own lighting formulas (the same lights, material,
// colour tracking, attenuation and spot cone as the state gives OpenGL) plus the range test,
// and OpenGL takes the colours as they come (lighting off, the specular part as the secondary
// colour). Texture coordinate generation, clip planes and fog stay with OpenGL. Not for callers.
#pragma once

#include "gfxglstate.h"

#include <cstdint>
#include <vector>

class gfxGLVertexLighting {
  public:
    // Whether the draw is lit and a light on has a range.
    static bool needed(const gfxGLState& state, const gfxDrawSetup& setup);

    // Lights vertices first .. first + count - 1 of an array of vertices in layout fvf (without
    // screen positions), stride bytes apart. The colours of vertex i are at primary() + 4 i
    // (red, green, blue, alpha) and secondary() + 3 i (the specular part); others are 0.
    void light(const gfxGLState& state, const gfxDrawSetup& setup, const uint8_t* vertices,
               uint32_t fvf, uint32_t stride, uint32_t first, uint32_t count);
    const float* primary() const { return primary_.data(); }
    const float* secondary() const { return secondary_.data(); }
    // Whether the specular part goes apart from the rest (specular enabled).
    bool separateSpecular() const { return separate_; }

  private:
    std::vector<float> primary_;
    std::vector<float> secondary_;
    bool separate_ = false;
};
