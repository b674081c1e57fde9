// Our hot-path geometry beside the same work done with glm: normalising vectors, building a
// node transform from translation, angles and pivot, and bounding a transformed box. A
// million items per iteration each; compare the pairs' times (items_per_second) in one run.
#include "oxgeom.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace {

// Length of every input vector but the 64 matrices, of each inner loop and of the item count
// reported, so a change here keeps them in step. It must stay at least 64, because the matrices
// are built from the first 64 nodes.
constexpr size_t kItems = 1000000;

// Arguments of one combined() call, with angles in degrees. The field order matters, since the
// constructor below fills it by position.
struct NodeInputs {
    oxCVector3d scale, angles, pivot, translation;
};

struct Inputs {
    std::vector<oxCVector3d> vectors;
    std::vector<NodeInputs> nodes;
    std::vector<oxCVector3d> boxMin, boxMax;
    std::vector<oxCMatrix4d> matrices;

    Inputs() {
        oxCRandom r;
        // Three named locals fix the order of the draws. As arguments of one constructor call they
        // could be evaluated in any order, and the data would then depend on the compiler.
        auto vec = [&r](float lo, float hi) {
            const float x = r.get(lo, hi);
            const float y = r.get(lo, hi);
            const float z = r.get(lo, hi);
            return oxCVector3d(x, y, z);
        };
        vectors.reserve(kItems);
        nodes.reserve(kItems);
        boxMin.reserve(kItems);
        boxMax.reserve(kItems);
        for (size_t i = 0; i < kItems; ++i) {
            vectors.push_back(vec(-100.0f, 100.0f));
            // A braced list is evaluated left to right, so the draws run scale, angles, pivot,
            // translation.
            nodes.push_back(
                {vec(0.5f, 2.0f), vec(-180.0f, 180.0f), vec(-5.0f, 5.0f), vec(-100.0f, 100.0f)});
            const oxCVector3d lo = vec(-50.0f, 50.0f);
            boxMin.push_back(lo);
            // The extent added is never negative, so min <= max holds on each axis without
            // sorting.
            boxMax.push_back(lo + vec(0.0f, 20.0f));
        }
        // A power of two, so that i & 63 picks a matrix without a division: item 70 uses matrix 6.
        for (int i = 0; i < 64; ++i) {
            const NodeInputs& n = nodes[size_t(i)];
            oxCMatrix4d m;
            m.combined(n.scale, n.angles, n.pivot, n.translation);
            matrices.push_back(m);
        }
    }
};

// Built on the first call and then shared by the benchmarks. Each one calls this before its timed
// loop, so the construction is not measured.
const Inputs& inputs() {
    static const Inputs data;
    return data;
}

glm::vec3 toGlm(const oxCVector3d& v) {
    return glm::vec3(v.x, v.y, v.z);
}

// glm indexes by column first, hence g[c][r]: the x translation at (0, 3) lands in g[3][0].
glm::mat4 toGlm(const oxCMatrix4d& m) {
    glm::mat4 g;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g[c][r] = m.getElement(r, c);
    return g;
}

void normalizeOx(benchmark::State& state) {
    const std::vector<oxCVector3d>& in = inputs().vectors;
    std::vector<oxCVector3d> out(kItems);
    for (auto _ : state) {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = in[i].normalized();
        // Exposing the buffer and clobbering memory makes the stores count as used; otherwise the
        // compiler could drop the loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The product needs 64 bits: 3000 iterations already make 3,000,000,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

// Inputs are converted to glm types ahead of the loop, so only the normalising is timed.
void normalizeGlm(benchmark::State& state) {
    std::vector<glm::vec3> in;
    for (const oxCVector3d& v : inputs().vectors)
        in.push_back(toGlm(v));
    std::vector<glm::vec3> out(kItems);
    for (auto _ : state) {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = glm::normalize(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

void combinedOx(benchmark::State& state) {
    const std::vector<NodeInputs>& in = inputs().nodes;
    float sum = 0.0f;
    for (auto _ : state) {
        oxCMatrix4d m;
        for (size_t i = 0; i < kItems; ++i) {
            const NodeInputs& n = in[i];
            m.combined(n.scale, n.angles, n.pivot, n.translation);
            // One element goes into a running sum, which gives the result a use; the sum itself
            // has no meaning.
            sum += m.getElement(0, 3);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

// The same composition with glm: T(translation) T(pivot) Ry Rx Rz T(-pivot) S(scale).
void combinedGlm(benchmark::State& state) {
    struct G {
        glm::vec3 scale, angles, pivot, translation;
    };
    std::vector<G> in;
    for (const NodeInputs& n : inputs().nodes)
        in.push_back(
            {toGlm(n.scale), glm::radians(toGlm(n.angles)), toGlm(n.pivot), toGlm(n.translation)});
    const glm::mat4 id(1.0f);
    float sum = 0.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < kItems; ++i) {
            const G& n = in[i];
            // The two leading translations are merged into one. Each later call multiplies on the
            // right, so the last one, the scale, is the first to act on a point.
            glm::mat4 m = glm::translate(id, n.translation + n.pivot);
            m = glm::rotate(m, n.angles.y, glm::vec3(0, 1, 0));
            m = glm::rotate(m, n.angles.x, glm::vec3(1, 0, 0));
            m = glm::rotate(m, n.angles.z, glm::vec3(0, 0, 1));
            m = glm::translate(m, -n.pivot);
            m = glm::scale(m, n.scale);
            sum += m[3][0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

void transformBoxOx(benchmark::State& state) {
    const Inputs& in = inputs();
    float sum = 0.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < kItems; ++i) {
            oxCVector3d corners[8];
            in.matrices[i & 63].transformBox(in.boxMin[i], in.boxMax[i], corners);
            // Starting from a real corner keeps the origin out of the bounds.
            oxCVector3d lo = corners[0], hi = corners[0];
            for (int k = 1; k < 8; ++k) {
                lo = minv(lo, corners[k]);
                hi = maxv(hi, corners[k]);
            }
            sum += lo.x + hi.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

void transformBoxGlm(benchmark::State& state) {
    const Inputs& in = inputs();
    std::vector<glm::mat4> matrices;
    for (const oxCMatrix4d& m : in.matrices)
        matrices.push_back(toGlm(m));
    std::vector<glm::vec3> mins, maxs;
    for (size_t i = 0; i < kItems; ++i) {
        mins.push_back(toGlm(in.boxMin[i]));
        maxs.push_back(toGlm(in.boxMax[i]));
    }
    float sum = 0.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < kItems; ++i) {
            const glm::mat4& m = matrices[i & 63];
            const glm::vec3 a = mins[i], b = maxs[i];
            glm::vec3 lo(0.0f), hi(0.0f);
            for (int k = 0; k < 8; ++k) {
                // The bits of k choose the limits: k = 5 takes b.x, a.y and b.z.
                const glm::vec4 corner((k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y,
                                       (k & 4) ? b.z : a.z, 1.0f);
                const glm::vec3 p = glm::vec3(m * corner);
                // The first corner replaces the zero start values, which would otherwise pull the
                // origin into the box.
                lo = k ? glm::min(lo, p) : p;
                hi = k ? glm::max(hi, p) : p;
            }
            sum += lo.x + hi.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

} // namespace

BENCHMARK(normalizeOx)->Unit(benchmark::kMillisecond);
BENCHMARK(normalizeGlm)->Unit(benchmark::kMillisecond);
BENCHMARK(combinedOx)->Unit(benchmark::kMillisecond);
BENCHMARK(combinedGlm)->Unit(benchmark::kMillisecond);
BENCHMARK(transformBoxOx)->Unit(benchmark::kMillisecond);
BENCHMARK(transformBoxGlm)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
