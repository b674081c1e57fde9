// The geometry library as a whole: include this one header for every geometry type. It also
// declares the library frame: the error callback type shared by all our libraries, the
// floating-point precision setting, quadratic roots and the aim point for a moving target.
#pragma once

#include "oxbox.h"
#include "oxdda.h"
#include "oxellipse.h"
#include "oxline.h"
#include "oxmatrix.h"
#include "oxnormal.h"
#include "oxpolygon.h"
#include "oxquaternion.h"
#include "oxrandom.h"
#include "oxspline.h"
#include "oxvector.h"

// Errors of every library reach the host as text through one callback of this type.
typedef void (*oxErrorCallback)(const char*);

// Installs the callback for this library's reports; null removes it.
void oxSetGeomErrorCallback(oxErrorCallback callback);
// Formats a report (at most 255 characters) and passes it to the callback, if one is
// installed. Nothing in the library reports at present.
void oxGeomReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum oxFPUPrecision : int { OX_FPU_SINGLE = 0, OX_FPU_DOUBLE = 1, OX_FPU_EXTENDED = 2 };

// The x87 precision field. Float arithmetic here runs on SSE, which has no such field, so
// these keep the setting of the calling thread (starting from the processor's control word)
// and report it back without changing how anything is computed.
oxFPUPrecision oxGetFPUPrecision();
// Saves the whole current setting in the one process-wide slot, then sets the precision
// (other values than the three leave the precision as it is).
void oxSetFPUPrecision(oxFPUPrecision precision);
// Returns to the setting saved by the most recent oxSetFPUPrecision (one slot, no stack).
void oxRestoreFPUPrecision();

// Real roots of a x^2 + b x + c = 0 in roots[0], roots[1], unsorted; answers their count.
// a = 0 solves the linear equation; no real root leaves roots untouched.
int oxQuadraticRoots(float a, float b, float c, float roots[2]);

// Where to fire a projectile of the given speed from shooter so that it meets a target moving
// with constant velocity: the unit firing direction and the meeting point. False (outputs
// untouched) when no positive meeting time exists.
bool oxLeadingTarget(const oxCVector3d& targetPosition, const oxCVector3d& targetVelocity,
                     const oxCVector3d& shooterPosition, float speed, oxCVector3d& direction,
                     oxCVector3d& intercept);
