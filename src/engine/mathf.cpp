/*
 * Does the maths that needs more than one line: easing a value toward a target, wrapping numbers
 * and angles, rounding, and gradient noise. The angle functions rest on one chain: Repeat wraps,
 * DeltaAngle turns the wrapped value into a signed short arc, and LerpAngle and SmoothDampAngle
 * add that arc to the start angle. Nothing is remembered between calls; the spring's velocity
 * belongs to the caller, who has to pass the same variable back on each step.
 */
#include "engine/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Testing the remaining distance first makes the last step land exactly on target: from 9 to
    // 10 with maxDelta 3 gives 10, while from 0 it gives 3.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

namespace {
// The shared part of both SmoothDamp forms: the decay factor over deltaTime.
float DampFactor(float omega, float deltaTime) {
    float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    // Written as a negated test so that a NaN deltaTime also returns here, before the velocity is
    // touched or divided by it.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float exp = DampFactor(omega, deltaTime);
    float change = current - target;
    float originalTo = target;
    // The speed cap works by shortening the distance the spring sees: with maxSpeed 5 and
    // smoothTime 1, a gap of 10 is treated as a gap of 5. An infinite maxSpeed leaves the gap as
    // it is.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    // Worked step from 0 to 10 with velocity 0, smoothTime 1, no cap and deltaTime 0.5: omega is
    // 2, exp about 0.368, change -10 and temp -10. The velocity becomes about 7.37 and the output
    // 10 - 20 * 0.368, about 2.63.
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Landed past the target: stop on it.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // The output was just set to the target, so this leaves a velocity of zero and the next
        // step starts at rest.
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

Vector2 Mathf::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                          float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float exp = DampFactor(omega, deltaTime);
    Vector2 change = current - target;
    Vector2 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sqrDist = change.SqrMagnitude();
    // Capping the length rather than x and y separately keeps the direction. The strict comparison
    // also means the division is not reached with a zero distance.
    if (sqrDist > maxChange * maxChange) change = change / std::sqrt(sqrDist) * maxChange;
    target = current - change;
    Vector2 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * exp;
    Vector2 output = target + (change + temp) * exp;
    // A positive dot product means the output lies beyond the target as seen from the start, which
    // is the vector form of the scalar overshoot test.
    if (Vector2::Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Moves the target to the turn nearest to current, so 350 toward 10 becomes 350 toward 370.
    // The result is therefore not wrapped back into 0 to 360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::Repeat(float t, float length) {
    // Floor, unlike a remainder, also wraps negative input upward: t = -1 with length 3 gives 2.
    // The clamp catches rounding that would land just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    // One full bounce is twice the length: with length 3, t = 4 stays 4 and folds back to 3 - 1 =
    // 2.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger operand, so 1000000 and 1000000.5 count as equal. The
    // comparison is strict, so the absolute floor is what lets 0 equal 0.
    return std::fabs(b - a) <
           std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::Round(float f) {
    // Done by hand so the result does not depend on the FPU rounding mode.
    double v = f;
    double lower = std::floor(v);
    double frac = v - lower;
    if (frac < 0.5) return static_cast<float>(lower);
    if (frac > 0.5) return static_cast<float>(lower + 1.0);
    // An exact half picks whichever neighbour is even. For -2.5 lower is -3, whose remainder is -1
    // and not 0, so the result is -2.
    return static_cast<float>(std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0);
}

int Mathf::RoundToInt(float f) {
    // The rounded value has to fit an int; converting one that doesn't is undefined in C++. The
    // same holds for the floor and ceiling forms below.
    return static_cast<int>(Round(f));
}
int Mathf::FloorToInt(float f) {
    return static_cast<int>(std::floor(f));
}
int Mathf::CeilToInt(float f) {
    return static_cast<int>(std::ceil(f));
}

namespace {
// Ken Perlin's reference permutation; indices wrap at 256.
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr bool IsPermutation() {
    bool seen[256] = {};
    for (unsigned char v : kPermutation) {
        if (seen[v]) return false;
        seen[v] = true;
    }
    return true;
}
// Stops the build if a typing slip in the table repeats a value; 256 distinct bytes must cover
// every value once.
static_assert(IsPermutation());

int Perm(int i) {
    // The mask lets callers add offsets freely: index 256 reads entry 0, which joins the last
    // lattice cell to the first.
    return kPermutation[i & 255];
}

double Fade(double t) {
    // Maps 0 to 0 and 1 to 1 with zero first and second derivatives at both ends, so neighbouring
    // cells join without a visible seam.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// Eight gradients of equal length (sqrt 2): the diagonals and the axes scaled,
// so the sum stays within [-1, 1].
double Grad(int hash, double x, double y) {
    constexpr double kAxis = 1.4142135623730951;
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return kAxis * x;
        case 5:
            return -kAxis * x;
        case 6:
            return kAxis * y;
        default:
            return -kAxis * y;
    }
}
}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    double fx = std::floor(static_cast<double>(x));
    double fy = std::floor(static_cast<double>(y));
    // Wrap the lattice so large coordinates stay exact in int.
    int xi = static_cast<int>(std::fmod(fx, 256.0));
    int yi = static_cast<int>(std::fmod(fy, 256.0));
    // fmod keeps the sign of its input, so negative cells are shifted up: x = -0.25 has floor -1,
    // cell 255 and an offset dx of 0.75.
    if (xi < 0) xi += 256;
    if (yi < 0) yi += 256;
    double dx = static_cast<double>(x) - fx;
    double dy = static_cast<double>(y) - fy;
    double u = Fade(dx);
    double v = Fade(dy);
    // Hashes the four corners of the cell, first letter for x and second for y. Adjacent cells
    // compute the same hash for a shared corner, which keeps the noise continuous.
    int aa = Perm(Perm(xi) + yi);
    int ab = Perm(Perm(xi) + yi + 1);
    int ba = Perm(Perm(xi + 1) + yi);
    int bb = Perm(Perm(xi + 1) + yi + 1);
    double x1 = Grad(aa, dx, dy) + u * (Grad(ba, dx - 1, dy) - Grad(aa, dx, dy));
    double x2 = Grad(ab, dx, dy - 1) + u * (Grad(bb, dx - 1, dy - 1) - Grad(ab, dx, dy - 1));
    // At a lattice point the offsets and both fades are 0, so n is 0 and the result is 0.5.
    double n = x1 + v * (x2 - x1);
    return Clamp01(static_cast<float>((n + 1.0) * 0.5));
}

}  // namespace engine
