// CVector3: three single-precision components, used for positions, normals, texture
// coordinates, blend-shape deltas and camera values. Arithmetic is component-wise and
// stays in single precision.
#pragma once

class CVector3
{
public:
    CVector3() : x(0.0f), y(0.0f), z(0.0f) {}
    CVector3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}
    CVector3(const CVector3&) = default;
    CVector3& operator=(const CVector3&) = default;
    virtual ~CVector3() {}

    CVector3& operator+=(const CVector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    CVector3 operator-(const CVector3& b) const { return CVector3(x - b.x, y - b.y, z - b.z); }
    CVector3 operator+(const CVector3& b) const { return CVector3(x + b.x, y + b.y, z + b.z); }
    // No test for zero: a zero divisor gives infinities or NaN, as IEEE arithmetic does.
    CVector3 operator/(float s) const { return CVector3(x / s, y / s, z / s); }
    CVector3 operator-() const { return CVector3(-x, -y, -z); }

    float x;
    float y;
    float z;
};
