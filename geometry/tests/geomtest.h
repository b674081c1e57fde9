// Comparison helpers shared by the geometry tests.
#pragma once

#include "oxgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

// Turns float comparisons into googletest assertion results, so that a failed check prints both
// operands. The near helpers compare component by component against an absolute tolerance and
// demand that every difference is <= tol, so a NaN on either side fails. Quaternions are compared
// as stored: q and -q count as different here.
inline testing::AssertionResult vecNear(const oxCVector3d& a, const oxCVector3d& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return testing::AssertionSuccess();
    std::ostringstream s;
    // Nine significant digits tell any two floats apart; the default six could print both sides
    // alike.
    s.precision(9);
    s << a << " differs from " << b << " by more than " << tol;
    return testing::AssertionFailure() << s.str();
}

inline testing::AssertionResult matNear(const oxCMatrix4d& a, const oxCMatrix4d& b, float tol) {
    // The test is a negated <= because a NaN difference would slip through a plain >. The first
    // bad element ends the search.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a.getElement(r, c) - b.getElement(r, c)) <= tol)) {
                std::ostringstream s;
                s.precision(9);
                s << "element (" << r << ", " << c << "): " << a.getElement(r, c) << " vs "
                  << b.getElement(r, c) << "\n"
                  << a << "vs\n"
                  << b;
                return testing::AssertionFailure() << s.str();
            }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult quatNear(const oxCQuaternion& a, const oxCQuaternion& b,
                                         float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

template <class T> std::string textOf(const T& v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
