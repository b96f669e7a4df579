/*
 * Does the arithmetic for vectors, quaternions and colours as plain values with no shared state.
 * Euler angles become one quaternion per axis, multiplied into a single rotation; operator* turns
 * vectors by it, and EulerAngles reads the angles back by way of the rotation matrix. Equality
 * differs by type: vectors compare within a small distance, quaternions as rotations whatever
 * their sign, colours exactly. Interpolation clamps t unless the name says otherwise.
 */
#pragma once
// Small value types of the 2D stage: vectors, rotations and colours.
// Depth is carried in z; rotations are quaternions with Euler angles in degrees, applied
// z first, then x, then y (q = qy * qx * qz), and read back in [0, 360).

#include <algorithm>
#include <cmath>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Two points are the same point when their squared distance is below this (0.00001 squared).
inline constexpr float kPointEpsilonSq = 9.9999994e-11f;
/// Vectors shorter than this normalise to zero.
inline constexpr float kNormaliseEpsilon = 1e-5f;

/// Clamps to [0, 1]; NaN gives 0.
inline float Clamp01(float t) {
    if (!(t > 0.0f))
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}
inline float Clamp(float v, float lo, float hi) {
    // Written as a negated test so that NaN, which fails every comparison, gives lo.
    if (!(v > lo))
        return lo;
    return v < hi ? v : hi;
}
/// Interpolates with t clamped to [0, 1]; t >= 1 gives exactly b, so "loop until equal" ends.
inline float Lerp(float a, float b, float t) {
    t = Clamp01(t);
    return t >= 1.0f ? b : a + (b - a) * t;
}
// Goes past the ends: from 2 to 4 with t = 1.5 gives 5. At t = 1 rounding may miss b slightly,
// which the clamped Lerp avoids.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // The last step lands exactly on the target: from 0 to 10 by 4 gives 4, 8, 10. A negative
    // maxDelta moves away from the target instead.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
/// Wraps degrees into [0, 360).
inline float WrapDegrees(float deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    double d = std::fmod(static_cast<double>(deg), 360.0);
    if (d < 0)
        d += 360.0;
    float f = static_cast<float>(d);
    // A tiny negative angle, such as -1e-9, is just under 360 as a double but rounds to 360 as a
    // float; it has to become 0 to stay in range.
    return f >= 360.0f ? 0.0f : f;
}
/// Shortest signed difference from a to b in degrees, in (-180, 180].
inline float DeltaAngle(float a, float b) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = WrapDegrees(b - a);
    return d > 180.0f ? d - 360.0f : d;
}

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
    static constexpr Vec2 Up() { return {0, 1}; }
    static constexpr Vec2 Down() { return {0, -1}; }
    static constexpr Vec2 Right() { return {1, 0}; }
    static constexpr Vec2 Left() { return {-1, 0}; }

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vec2 Normalized() const {
        float m = Magnitude();
        return m > kNormaliseEpsilon ? Vec2{x / m, y / m} : Vec2{};
    }
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator-(Vec2 a) {
    return {-a.x, -a.y};
}
constexpr Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vec2 operator*(float s, Vec2 a) {
    return {a.x * s, a.y * s};
}
constexpr Vec2 operator/(Vec2 a, float s) {
    return {a.x / s, a.y / s};
}
inline Vec2& operator+=(Vec2& a, Vec2 b) {
    return a = a + b;
}
inline Vec2& operator-=(Vec2& a, Vec2 b) {
    return a = a - b;
}
inline Vec2& operator*=(Vec2& a, float s) {
    return a = a * s;
}
inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
/// Approximate equality: squared distance below kPointEpsilonSq.
inline bool operator==(Vec2 a, Vec2 b) {
    // Not transitive: with x at 0, 0.000006 and 0.000012 each neighbour is equal, but the two ends
    // are not. Use ExactlyEqual where that matters.
    return (a - b).SqrMagnitude() < kPointEpsilonSq;
}
inline bool ExactlyEqual(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}
inline float Distance(Vec2 a, Vec2 b) {
    return (a - b).Magnitude();
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    t = Clamp01(t);
    return t >= 1.0f ? b : a + (b - a) * t;
}
/// Signed angle in degrees from a to b, counter-clockwise positive.
inline float SignedAngle(Vec2 a, Vec2 b) {
    // The cross and dot products carry the same factor, the two lengths, so the vectors needn't be
    // normalised. Right to Up is atan2(1, 0), or 90 degrees.
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * kRad2Deg;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Lets a Vec2 offset be added to a Vec3 and keep its depth: (1, 2, 5) + (1, 0) is (2, 2, 5).
    // Distance between the two kinds does count the depth, with the Vec2 at z = 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}  // NOLINT: implicit by design

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }

    constexpr Vec2 xy() const { return {x, y}; }
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vec3 Normalized() const {
        float m = Magnitude();
        return m > kNormaliseEpsilon ? Vec3{x / m, y / m, z / m} : Vec3{};
    }
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vec3 operator*(float s, Vec3 a) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vec3 operator/(Vec3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
inline Vec3& operator+=(Vec3& a, Vec3 b) {
    return a = a + b;
}
inline Vec3& operator-=(Vec3& a, Vec3 b) {
    return a = a - b;
}
inline Vec3& operator*=(Vec3& a, float s) {
    return a = a * s;
}
/// Component-wise product.
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order matters, as swapping the arguments negates the result: Right with Up gives Forward, Up
// with Right gives Back.
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/// Approximate equality: squared distance below kPointEpsilonSq.
inline bool operator==(Vec3 a, Vec3 b) {
    return (a - b).SqrMagnitude() < kPointEpsilonSq;
}
inline bool ExactlyEqual(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Magnitude();
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    return t >= 1.0f ? b : a + (b - a) * t;
}
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float m = d.Magnitude();
    // The test for zero is needed when maxDelta is negative: the first test then fails even at the
    // target, and d / m would divide by zero.
    if (m <= maxDelta || m == 0.0f)
        return target;
    return current + d / m * maxDelta;
}

// A rotation, expected to have unit length. The quaternions q and -q stand for the same rotation,
// which is why the comparisons below ignore the sign of the dot product.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    /// Rotation of `deg` degrees about a unit axis.
    static Quat AngleAxis(float deg, Vec3 axis) {
        Vec3 n = axis.Normalized();
        // Half the angle, because rotating a vector applies the quaternion twice, once from each
        // side. For 90 degrees about z, both z and w come to about 0.7071.
        double h = static_cast<double>(deg) * kDeg2Rad * 0.5;
        float s = static_cast<float>(std::sin(h));
        return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(h))};
    }
    /// Euler angles in degrees: z first, then x, then y.
    static Quat Euler(Vec3 deg);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }

    /// Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    // This is the conjugate, which is the inverse only at unit length; normalise first if the
    // quaternion may have drifted.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        return m > 0 ? Quat{x / m, y / m, z / m, w / m} : Identity();
    }
};

// The right-hand rotation acts first: (a * b) * v turns v by b and then by a. Swapping the factors
// generally gives another rotation.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Works out q * v * inverse(q) with two cross products, which holds for unit q. For 90 degrees
// about z and v = Right, t is about (0, 1.414, 0); q.w * t adds (0, 1, 0) and the last cross
// product (-1, 0, 0), which leaves Up.
inline Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = 2.0f * Cross(u, v);
    return v + q.w * t + Cross(u, t);
}
inline float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Rotations are equal when they differ by less than about 0.16 degrees.
inline bool operator==(Quat a, Quat b) {
    return std::fabs(Dot(a, b)) > 0.999999f;
}
/// Angle in degrees between two rotations.
inline float Angle(Quat a, Quat b) {
    // Rounding can push the dot product of unit quaternions just above 1, where acos gives NaN,
    // hence the fmin. The dot product is the cosine of half the angle, hence the doubling below.
    float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}
inline Quat Slerp(Quat a, Quat b, float t);

inline Quat Quat::Euler(Vec3 deg) {
    Quat qx = AngleAxis(deg.x, Vec3::Right());
    Quat qy = AngleAxis(deg.y, Vec3::Up());
    Quat qz = AngleAxis(deg.z, Vec3::Forward());
    return qy * qx * qz;
}

inline Vec3 Quat::EulerAngles() const {
    // Read the angles off the rotation matrix R = Ry * Rx * Rz, in double for stability.
    double qx = x, qy = y, qz = z, qw = w;
    double r12 = 2 * (qy * qz - qw * qx);
    // This matrix entry is -sin(x), so asin yields x from -90 to 90, and -30 is returned as 330.
    // An x beyond that range comes back as other angles for the same rotation: (100, 0, 0) reads
    // as about (80, 180, 180).
    double sx = std::clamp(-r12, -1.0, 1.0);
    double ax = std::asin(sx);
    double ay, az;
    // Near x = 90 or -90 the cosine of x vanishes, and with it both arguments of each atan2, so y
    // and z would be mostly rounding noise.
    if (std::fabs(sx) < 0.9999999) {
        ay = std::atan2(2 * (qx * qz + qw * qy), 1 - 2 * (qx * qx + qy * qy));
        az = std::atan2(2 * (qx * qy + qw * qz), 1 - 2 * (qx * qx + qz * qz));
    } else {
        // Gimbal lock: fold z into y.
        az = 0;
        // At x = 90 only y - z matters, so y = 30 with z = 10 folds to 20; at x = -90 it is y + z,
        // here 40.
        ay = std::atan2(-(2 * (qx * qz - qw * qy)), 1 - 2 * (qy * qy + qz * qz));
    }
    auto deg = [](double r) {
        return WrapDegrees(static_cast<float>(r * (180.0 / 3.14159265358979323846)));
    };
    return {deg(ax), deg(ay), deg(az)};
}

inline Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // A negative dot product means the long way round; negating b keeps its rotation and takes the
    // shorter path. The result at t = 1 may thus be -b, which still equals b under operator==.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For rotations within about 3.6 degrees, sin(th) is too near 0 to divide by well; a straight
    // mix, brought back to unit length, is close enough.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    // The weights run from 1 and 0 at t = 0 to 0 and 1 at t = 1, and turn at an even rate in
    // between.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};
// Exact, unlike the vectors: a channel that differs by one rounding step makes the colours
// unequal.
inline bool operator==(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    if (t >= 1.0f)
        return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
// Multiplies alpha too, so White changes nothing and two half-transparent colours give an alpha of
// 0.25. Results aren't clamped.
constexpr Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace eng
