// Simple solids for generated models, as meshes with normals: boxes, roof prisms and cylinders.
// Triangles wind as the engine's mesh builder winds them, so that the same culling applies.
#pragma once

#include "mgmodel.h"

// A box of the given size with its centre at (cx, cy, cz).
MgMesh mgBox(const std::string& name, float width, float height, float depth, float cx, float cy,
             float cz);
// A closed gable roof over width x depth whose ridge runs along z, rising height above y0.
MgMesh mgRoof(const std::string& name, float width, float height, float depth, float y0);
// A closed cylinder along +z from z0 to z0 + length, with n sides.
MgMesh mgCylinder(const std::string& name, float radius, float length, int n, float z0);
