// Our matrices and quaternions against glm on random inputs. Conventions: glm stores
// matrices column-major (m[c][r]) while ours are row order, both multiply column vectors;
// glm takes radians where our matrices take degrees; glm's quaternion constructor is
// (w, x, y, z). q and -q are the same rotation, so quaternions compare up to sign.
#include "geomtest.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>

namespace {

class GlmReference : public testing::Test {
  protected:
    std::mt19937 rng{20240611u};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    oxCVector3d vector(float lo, float hi) {
        return oxCVector3d(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi));
    }
    oxCVector3d axis() {
        oxCVector3d a;
        do
            a = vector(-1.0f, 1.0f);
        while (a.length() < 0.1f);
        return a;
    }
    oxCQuaternion unitQuaternion() {
        oxCQuaternion q;
        do
            q = oxCQuaternion(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        while (std::sqrt(q.dotUnit(q)) < 0.1f);
        q.normalize();
        return q;
    }
};

glm::vec3 toGlm(const oxCVector3d& v) {
    return glm::vec3(v.x, v.y, v.z);
}
glm::quat toGlm(const oxCQuaternion& q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

testing::AssertionResult sameMatrix(const oxCMatrix4d& ours, const glm::mat4& ref, float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float a = ours.getElement(r, c), b = ref[c][r];
            if (!(std::fabs(a - b) <= tol * std::max(1.0f, std::fabs(b))))
                return testing::AssertionFailure()
                       << "element (" << r << ", " << c << "): ours " << a << ", glm " << b;
        }
    return testing::AssertionSuccess();
}

testing::AssertionResult sameRotation(const oxCQuaternion& ours, const glm::quat& ref, float tol) {
    const float s =
        (ours.x * ref.x + ours.y * ref.y + ours.z * ref.z + ours.w * ref.w) < 0.0f ? -1.0f : 1.0f;
    if (std::fabs(ours.x - s * ref.x) <= tol && std::fabs(ours.y - s * ref.y) <= tol &&
        std::fabs(ours.z - s * ref.z) <= tol && std::fabs(ours.w - s * ref.w) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "ours (" << ours.x << ", " << ours.y << ", " << ours.z << ", " << ours.w << "), glm ("
           << ref.x << ", " << ref.y << ", " << ref.z << ", " << ref.w << ") up to sign";
}

} // namespace

TEST_F(GlmReference, RotationMatrices) {
    const glm::mat4 id(1.0f);
    for (int i = 0; i < 500; ++i) {
        const oxCVector3d a = axis();
        const float degrees = uniform(-360.0f, 360.0f);
        oxCMatrix4d m;
        m.rotation(a, degrees);
        // Our axis is normalised by the two-step estimate (relative error up to 5e-6), which
        // the terms t x^2 (t up to 2) carry over about four-fold.
        ASSERT_TRUE(sameMatrix(m, glm::rotate(id, glm::radians(degrees), toGlm(a)), 3e-5f))
            << a << " " << degrees;
        m.rotationX(degrees);
        ASSERT_TRUE(
            sameMatrix(m, glm::rotate(id, glm::radians(degrees), glm::vec3(1, 0, 0)), 1e-6f));
        m.rotationY(degrees);
        ASSERT_TRUE(
            sameMatrix(m, glm::rotate(id, glm::radians(degrees), glm::vec3(0, 1, 0)), 1e-6f));
        m.rotationZ(degrees);
        ASSERT_TRUE(
            sameMatrix(m, glm::rotate(id, glm::radians(degrees), glm::vec3(0, 0, 1)), 1e-6f));
    }
}

TEST_F(GlmReference, CombinedNodeTransform) {
    const glm::mat4 id(1.0f);
    for (int i = 0; i < 500; ++i) {
        const oxCVector3d scale = vector(0.2f, 3.0f), angles = vector(-360.0f, 360.0f);
        const oxCVector3d pivot = vector(-10.0f, 10.0f), translation = vector(-100.0f, 100.0f);
        oxCMatrix4d m;
        m.combined(scale, angles, pivot, translation);
        const glm::mat4 ref = glm::translate(id, toGlm(translation)) *
                              glm::translate(id, toGlm(pivot)) *
                              glm::rotate(id, glm::radians(angles.y), glm::vec3(0, 1, 0)) *
                              glm::rotate(id, glm::radians(angles.x), glm::vec3(1, 0, 0)) *
                              glm::rotate(id, glm::radians(angles.z), glm::vec3(0, 0, 1)) *
                              glm::translate(id, -toGlm(pivot)) * glm::scale(id, toGlm(scale));
        ASSERT_TRUE(sameMatrix(m, ref, 1e-5f)) << scale << angles << pivot << translation;
    }
}

TEST_F(GlmReference, Inverses) {
    for (int i = 0; i < 500; ++i) {
        oxCMatrix4d m;
        if (i % 2 == 0) {
            m.combined(vector(0.3f, 3.0f), vector(-180.0f, 180.0f), vector(-5.0f, 5.0f),
                       vector(-50.0f, 50.0f));
        } else {
            // A general, well-conditioned matrix, projective row included.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    m.getElement(r, c) = uniform(-1.0f, 1.0f) + (r == c ? 3.0f : 0.0f);
        }
        glm::mat4 g;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                g[c][r] = m.getElement(r, c);
        ASSERT_TRUE(sameMatrix(m.inverse(), glm::inverse(g), 2e-5f)) << m;
    }
}

TEST_F(GlmReference, QuaternionProducts) {
    for (int i = 0; i < 500; ++i) {
        const oxCQuaternion q = unitQuaternion(), r = unitQuaternion();
        ASSERT_TRUE(sameRotation(q * r, toGlm(q) * toGlm(r), 1e-6f));
        // The product's matrix turns a point as the two matrices do, r first.
        const oxCVector3d p = vector(-5.0f, 5.0f);
        const glm::vec3 gp = toGlm(r) * toGlm(p);
        const glm::vec3 ref = toGlm(q) * gp;
        EXPECT_TRUE(vecNear((q * r).getMatrix() * p, oxCVector3d(ref.x, ref.y, ref.z), 2e-5f));
    }
}

TEST_F(GlmReference, AxisAngleAndMatrixConversion) {
    for (int i = 0; i < 1000; ++i) {
        const oxCVector3d a = axis().normalized();
        const float radians = uniform(-6.3f, 6.3f);
        const oxCQuaternion q(a, radians);
        ASSERT_TRUE(sameRotation(q, glm::angleAxis(radians, toGlm(a)), 1e-6f));
        // The axis is only nearly unit; getMatrix divides by the squared length, mat4_cast
        // assumes 1, so glm gets the exactly normalised quaternion.
        const glm::quat unit = glm::normalize(toGlm(q));
        ASSERT_TRUE(sameMatrix(q.getMatrix(), glm::mat4_cast(unit), 2e-6f));
        ASSERT_TRUE(sameMatrix(q.getInvMatrix(), glm::transpose(glm::mat4_cast(unit)), 2e-6f));

        // From a matrix: every trace, positive or not, gives the same rotation as glm.
        const oxCQuaternion back(q.getMatrix());
        ASSERT_TRUE(sameRotation(back, glm::quat_cast(glm::mat4_cast(unit)), 2e-6f))
            << a << " " << radians;
        ASSERT_TRUE(sameRotation(back, unit, 2e-6f));
    }
}

TEST_F(GlmReference, Slerp) {
    for (int i = 0; i < 1000; ++i) {
        const oxCQuaternion q1 = unitQuaternion();
        // Near and far partners, on both sides of the 4-D sphere.
        oxCQuaternion q2 = (i % 3 == 0) ? unitQuaternion() : q1 + unitQuaternion() * 0.2f;
        q2.normalize();
        if (i % 2)
            q2 = q2 * -1.0f;
        const float t = uniform(0.0f, 1.0f);
        const glm::quat ref = glm::slerp(toGlm(q1), toGlm(q2), t);
        oxCQuaternion r;
        r.slerp(q1, q2, t);
        ASSERT_TRUE(sameRotation(r, ref, 2e-5f)) << i;
        r.slerp(q1, q2, t, 0);
        ASSERT_TRUE(sameRotation(r, ref, 2e-5f)) << i;
        for (int spins : {1, 2}) {
            r.slerp(q1, q2, t, spins);
            ASSERT_TRUE(sameRotation(r, glm::slerp(toGlm(q1), toGlm(q2), t, spins), 1e-4f))
                << i << " spins " << spins;
        }
    }
}
