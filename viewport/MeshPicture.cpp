#include "MeshPicture.h"

#include "CMesh.h"
#include "HeadLook.h"

#include <algorithm>
#include <cmath>

namespace
{
// The head view's look (HeadLook.h): each light adds its ambient part, OpenGL's global
// ambient adds its own, and the diffuse parts follow the lights' directions.
constexpr float kBackground = kHeadClearColor[0];
constexpr float kSkin[3] = {kHeadSkin[0], kHeadSkin[1], kHeadSkin[2]};
constexpr float kAmbient = kHeadGlobalAmbient + 2 * kHeadLightAmbient[0];
constexpr float kDiffuse = kHeadLightDiffuse[0];
constexpr const float* kLight0 = kHeadLight0Position;
constexpr const float* kLight1 = kHeadLight1Position;
constexpr double kFieldOfView = kHeadFieldOfView; // degrees, vertical
constexpr double kDistancePerHalfHeight = kHeadDistancePerHalfHeight;
constexpr int kSamples = 2; // per pixel, each way

struct Vec
{
    double x, y, z;
};

Vec Normalized(double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length))
    {
        return {0.0, 0.0, 0.0};
    }
    return {x / length, y / length, z / length};
}

// A corner on the sample grid: its position, 1 / its distance (for the depth test) and
// its lit colour's intensity (the colour is the skin times it, per channel clamped).
struct Corner
{
    float sx, sy, inv;
    float light;
};

class CPictureRaster
{
public:
    CPictureRaster(int width, int height)
        : m_nWidth(width), m_nHeight(height), m_depth(static_cast<size_t>(width) * height, 0.0f),
          m_light(static_cast<size_t>(width) * height, -1.0f)
    {
    }

    // Gouraud-shaded triangle with a depth test, sampled at pixel centres.
    void Triangle(const Corner& a, const Corner& b, const Corner& c)
    {
        const double area = (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx);
        if (!(std::fabs(area) > 1e-12) || !std::isfinite(area))
        {
            return;
        }
        const double minX = std::max(0.0, std::floor(double(std::min({a.sx, b.sx, c.sx}))));
        const double maxX =
            std::min(m_nWidth - 1.0, std::ceil(double(std::max({a.sx, b.sx, c.sx}))));
        const double minY = std::max(0.0, std::floor(double(std::min({a.sy, b.sy, c.sy}))));
        const double maxY =
            std::min(m_nHeight - 1.0, std::ceil(double(std::max({a.sy, b.sy, c.sy}))));
        if (minX > maxX || minY > maxY)
        {
            return;
        }
        const double inverseArea = 1.0 / area;
        for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y)
        {
            const double py = y + 0.5;
            for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x)
            {
                const double px = x + 0.5;
                const double wa =
                    ((b.sx - px) * (c.sy - py) - (b.sy - py) * (c.sx - px)) * inverseArea;
                const double wb =
                    ((c.sx - px) * (a.sy - py) - (c.sy - py) * (a.sx - px)) * inverseArea;
                const double wc = 1.0 - wa - wb;
                if (wa < 0.0 || wb < 0.0 || wc < 0.0)
                {
                    continue;
                }
                const float inv = static_cast<float>(wa * a.inv + wb * b.inv + wc * c.inv);
                const size_t i = static_cast<size_t>(y) * m_nWidth + x;
                // Nearer is a larger 1 / distance; equal depths draw over, as GL_LEQUAL does.
                if (inv >= m_depth[i])
                {
                    m_depth[i] = inv;
                    m_light[i] = static_cast<float>(wa * a.light + wb * b.light + wc * c.light);
                }
            }
        }
    }

    int m_nWidth;
    int m_nHeight;
    std::vector<float> m_depth;
    std::vector<float> m_light; // negative where nothing was drawn
};

const Vec g_light0 = Normalized(kLight0[0], kLight0[1], kLight0[2]);
const Vec g_light1 = Normalized(kLight1[0], kLight1[1], kLight1[2]);

float Lighting(const Vec& n)
{
    const Vec& l0 = g_light0;
    const Vec& l1 = g_light1;
    const double d0 = std::max(0.0, n.x * l0.x + n.y * l0.y + n.z * l0.z);
    const double d1 = std::max(0.0, n.x * l1.x + n.y * l1.y + n.z * l1.z);
    return static_cast<float>(kAmbient + kDiffuse * (d0 + d1));
}

DWORD Channel(float value)
{
    return static_cast<DWORD>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace

namespace
{
// Where the camera stands for the picture: the box's centre, the distance, and the
// sample grid's size and scale.
struct CPictureCamera
{
    Vec m_center;
    double m_distance;
    double m_nearest; // a vertex nearer the eye than this is behind it
    int m_nWidth;     // samples
    int m_nHeight;
    double m_scaleX; // samples per unit of x / distance
    double m_scaleY;
};

// The box's height decides the distance, as in the head view; a box much wider than
// tall is moved back until its width fits too. False when the mesh has no box or the
// distance is not a positive number.
bool PlaceCamera(CMesh& mesh, int width, int height, CPictureCamera& camera)
{
    CVector3 min;
    CVector3 max;
    if (!mesh.GetBoundingBox(min, max))
    {
        return false;
    }
    const double aspect = static_cast<double>(width) / height;
    camera.m_center = {(static_cast<double>(min.x) + max.x) / 2,
                       (static_cast<double>(min.y) + max.y) / 2,
                       (static_cast<double>(min.z) + max.z) / 2};
    const Vec half{(static_cast<double>(max.x) - min.x) / 2,
                   (static_cast<double>(max.y) - min.y) / 2,
                   (static_cast<double>(max.z) - min.z) / 2};
    double distance = kDistancePerHalfHeight * std::max(half.y, half.x / aspect);
    // Far enough that the whole box lies in front of the eye.
    distance = std::max(distance, 2.0 * half.z);
    if (!(distance > 0.0) || !std::isfinite(distance))
    {
        return false;
    }
    const double tangent = std::tan(kFieldOfView / 2 * M_PI / 180.0);
    camera.m_distance = distance;
    camera.m_nearest = distance * 1e-3;
    camera.m_nWidth = width * kSamples;
    camera.m_nHeight = height * kSamples;
    camera.m_scaleX = camera.m_nWidth / (2.0 * tangent * aspect);
    camera.m_scaleY = camera.m_nHeight / (2.0 * tangent);
    return true;
}

// Every vertex placed on the sample grid once, not once per corner. A vertex behind the
// eye or without a place (NaN) gets a NaN inverse distance.
std::vector<Corner> PlaceVertices(const CMesh& mesh, const CPictureCamera& camera)
{
    const int sw = camera.m_nWidth;
    const int sh = camera.m_nHeight;
    std::vector<Corner> placed(static_cast<size_t>(mesh.m_nVertices));
    for (int v = 0; v < mesh.m_nVertices; ++v)
    {
        const CVector3& p = mesh.m_vertices[v];
        const double x = p.x - camera.m_center.x;
        const double y = p.y - camera.m_center.y;
        const double eyeDistance = camera.m_distance - (p.z - camera.m_center.z);
        Corner& corner = placed[static_cast<size_t>(v)];
        if (!(eyeDistance > camera.m_nearest) || !std::isfinite(x) || !std::isfinite(y))
        {
            corner.inv = std::nanf("");
            continue;
        }
        const double inv = 1.0 / eyeDistance;
        corner.inv = static_cast<float>(inv);
        corner.sx = static_cast<float>(sw / 2.0 + x * inv * camera.m_scaleX);
        corner.sy = static_cast<float>(sh / 2.0 - y * inv * camera.m_scaleY);
    }
    return placed;
}

// Every normal lit once.
std::vector<float> LightNormals(const CMesh& mesh)
{
    std::vector<float> lit(static_cast<size_t>(mesh.m_nNormals));
    for (int n = 0; n < mesh.m_nNormals; ++n)
    {
        const CVector3& m = mesh.m_normals[n];
        lit[static_cast<size_t>(n)] = Lighting(Normalized(m.x, m.y, m.z));
    }
    return lit;
}

// The light of a face without normals: Newell's normal of the polygon, turned to the
// viewer (+z in eye space).
float FlatLight(const CMesh& mesh, const int* vertices, int n)
{
    double nx = 0, ny = 0, nz = 0;
    for (int c = 0; c < n; ++c)
    {
        const CVector3& p = mesh.m_vertices[vertices[c]];
        const CVector3& q = mesh.m_vertices[vertices[(c + 1) % n]];
        nx += (static_cast<double>(p.y) - q.y) * (static_cast<double>(p.z) + q.z);
        ny += (static_cast<double>(p.z) - q.z) * (static_cast<double>(p.x) + q.x);
        nz += (static_cast<double>(p.x) - q.x) * (static_cast<double>(p.y) + q.y);
    }
    if (nz < 0)
    {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    return Lighting(Normalized(nx, ny, nz));
}

// Every face of three or more corners, each whose corners all lie in front of the eye,
// as the fan of its first corner. False when cancel became true meanwhile.
bool DrawFaces(const CMesh& mesh, const std::vector<Corner>& placed, const std::vector<float>& lit,
               CPictureRaster& raster, const std::atomic<bool>* cancel)
{
    std::vector<Corner> corners;
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        if ((f & 4095) == 0 && cancel && cancel->load(std::memory_order_relaxed))
        {
            return false;
        }
        const int n = mesh.m_faceSizes[f];
        if (n < 3)
        {
            continue;
        }
        const int* vertices = mesh.m_faceVertices[f];
        const int* normals =
            mesh.m_faceNormals && mesh.m_nNormals > 0 ? mesh.m_faceNormals[f] : nullptr;
        const float flat = normals ? 0.0f : FlatLight(mesh, vertices, n);
        corners.resize(static_cast<size_t>(n));
        bool inFront = true;
        for (int c = 0; c < n && inFront; ++c)
        {
            Corner& corner = corners[static_cast<size_t>(c)];
            corner = placed[static_cast<size_t>(vertices[c])];
            corner.light = normals ? lit[static_cast<size_t>(normals[c])] : flat;
            inFront = !std::isnan(corner.inv);
        }
        if (!inFront)
        {
            continue;
        }
        for (int c = 1; c + 1 < n; ++c)
        {
            raster.Triangle(corners[0], corners[static_cast<size_t>(c)],
                            corners[static_cast<size_t>(c) + 1]);
        }
    }
    return true;
}

// Each picture pixel the average of its kSamples x kSamples samples: the skin times a
// drawn sample's light, per channel clamped, or the background. False, with pixels left
// empty, when no sample was drawn.
bool ResolvePixels(const CPictureRaster& raster, int width, int height,
                   std::vector<DWORD>& pixels)
{
    const int sw = raster.m_nWidth;
    bool drawn = false;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            float rgb[3] = {0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
            {
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    const float light = raster.m_light[static_cast<size_t>(y * kSamples + sy) * sw +
                                                       x * kSamples + sx];
                    drawn = drawn || light >= 0.0f;
                    for (int k = 0; k < 3; ++k)
                    {
                        rgb[k] += light >= 0.0f ? std::min(1.0f, kSkin[k] * light) : kBackground;
                    }
                }
            }
            const float samples = kSamples * kSamples;
            pixels[static_cast<size_t>(y) * width + x] = Channel(rgb[0] / samples) << 16 |
                                                         Channel(rgb[1] / samples) << 8 |
                                                         Channel(rgb[2] / samples);
        }
    }
    if (!drawn)
    {
        pixels.clear();
    }
    return drawn;
}
} // namespace

bool RenderMeshPicture(CMesh& mesh, int width, int height, std::vector<DWORD>& pixels,
                       const std::atomic<bool>* cancel)
{
    pixels.clear();
    CPictureCamera camera;
    if (width < 1 || height < 1 || !PlaceCamera(mesh, width, height, camera))
    {
        return false;
    }
    CPictureRaster raster(camera.m_nWidth, camera.m_nHeight);
    const std::vector<Corner> placed = PlaceVertices(mesh, camera);
    const std::vector<float> lit = LightNormals(mesh);
    if (cancel && cancel->load(std::memory_order_relaxed))
    {
        return false;
    }
    if (!DrawFaces(mesh, placed, lit, raster, cancel))
    {
        return false;
    }
    return ResolvePixels(raster, width, height, pixels);
}
