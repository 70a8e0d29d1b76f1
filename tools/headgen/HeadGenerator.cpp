#include "HeadGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

// Sections: vector helpers; the shape field; the grid; the blend shapes; normals; OBJ text;
// the command line.

const std::array<CHeadShapeFile, 3> g_headShapeFiles = {{
    {EHeadShape::JawOpen, "jaw_open.obj"},
    {EHeadShape::Smile, "smile.obj"},
    {EHeadShape::BrowRaise, "brow_raise.obj"},
}};

namespace
{
constexpr double kPi = 3.14159265358979323846;

// ---- vector helpers ----

CHeadVector V(double x, double y, double z)
{
    return CHeadVector{x, y, z};
}
CHeadVector operator+(const CHeadVector& a, const CHeadVector& b)
{
    return V(a.x + b.x, a.y + b.y, a.z + b.z);
}
CHeadVector operator-(const CHeadVector& a, const CHeadVector& b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}
CHeadVector operator*(const CHeadVector& a, double s)
{
    return V(a.x * s, a.y * s, a.z * s);
}
double Dot(const CHeadVector& a, const CHeadVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
CHeadVector Cross(const CHeadVector& a, const CHeadVector& b)
{
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Length(const CHeadVector& a)
{
    return std::sqrt(Dot(a, a));
}
CHeadVector Mirror(const CHeadVector& p)
{
    return V(std::fabs(p.x), p.y, p.z);
}

double Clamp01(double t)
{
    return std::min(1.0, std::max(0.0, t));
}
double SmoothStep(double e0, double e1, double x)
{
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// ---- the shape field ----

// A distance bound for an ellipsoid, good near its surface.
double Ellipsoid(const CHeadVector& p, const CHeadVector& c, const CHeadVector& r)
{
    const CHeadVector q = p - c;
    const double k0 = Length(V(q.x / r.x, q.y / r.y, q.z / r.z));
    const double k1 = Length(V(q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)));
    if (k1 <= 0.0)
    {
        return -std::min(r.x, std::min(r.y, r.z));
    }
    return k0 * (k0 - 1.0) / k1;
}

double Capsule(const CHeadVector& p, const CHeadVector& a, const CHeadVector& b, double ra,
               double rb)
{
    const CHeadVector ab = b - a;
    const double t = Clamp01(Dot(p - a, ab) / Dot(ab, ab));
    return Length(p - (a + ab * t)) - (ra + (rb - ra) * t);
}

double SMin(double a, double b, double k)
{
    const double h = std::max(k - std::fabs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}
double SMax(double a, double b, double k)
{
    return -SMin(-a, -b, k);
}

} // namespace

double CHeadGenerator::Field(const CHeadVector& p)
{
    const CHeadVector m = Mirror(p);

    // Skull and the mass of the face.
    double d = Ellipsoid(p, V(0.0, 2.05, -0.4), V(2.4, 2.85, 2.75));
    d = SMin(d, Ellipsoid(p, V(0.0, 0.1, 0.55), V(1.9, 2.3, 2.15)), 0.8);

    // Jaw: from the angles below the ears to the chin.
    d = SMin(d, Capsule(m, V(1.65, -0.55, -0.35), V(0.55, -2.05, 1.6), 0.5, 0.42), 0.6);
    d = SMin(d, Ellipsoid(p, V(0.0, -1.95, 2.0), V(0.8, 0.58, 0.6)), 0.45);

    // Muzzle under the nose, carrying the lips.
    d = SMin(d, Ellipsoid(p, V(0.0, -0.85, 1.75), V(1.15, 0.95, 1.05)), 0.5);

    // Brow ridge and cheekbones.
    d = SMin(d, Ellipsoid(p, V(0.0, 1.98, 1.85), V(1.8, 0.45, 0.7)), 0.6);
    d = SMin(d, Ellipsoid(m, V(1.35, 0.65, 1.75), V(0.75, 0.45, 0.65)), 0.5);

    // Eye sockets, with the eyeballs sitting in them.
    d = SMax(d, -Ellipsoid(m, V(0.82, 1.24, 2.55), V(0.62, 0.44, 0.5)), 0.5);
    d = SMin(d, Ellipsoid(m, V(0.82, 1.25, 2.05), V(0.47, 0.44, 0.47)), 0.35);

    // Nose: the bridge running down to the tip, and the wings of the nostrils.
    d = SMin(d, Capsule(p, V(0.0, 1.25, 2.35), V(0.0, -0.05, 3.15), 0.17, 0.32), 0.3);
    d = SMin(d, Ellipsoid(m, V(0.34, -0.25, 2.6), V(0.3, 0.25, 0.3)), 0.2);

    // Lips, and the line between them.
    d = SMin(d, Ellipsoid(p, V(0.0, -0.87, 2.5), V(0.7, 0.2, 0.32)), 0.25);
    d = SMin(d, Ellipsoid(p, V(0.0, -1.24, 2.42), V(0.6, 0.22, 0.32)), 0.25);
    d = SMax(d, -Ellipsoid(p, V(0.0, -1.05, 2.8), V(0.7, 0.045, 0.4)), 0.12);

    // Ears, each with a hollow on its outer side.
    double ear = Ellipsoid(m, V(2.35, 0.75, -0.45), V(0.3, 0.95, 0.6));
    ear = SMax(ear, -Ellipsoid(m, V(2.64, 0.7, -0.38), V(0.14, 0.55, 0.34)), 0.2);
    d = SMin(d, ear, 0.5);

    // Neck, its bottom cut flat with a rounded edge.
    const double flare = 1.0 + 0.12 * SmoothStep(-3.6, -5.0, p.y);
    double neck =
        Ellipsoid(V(p.x / flare, 0.0, (p.z + 0.45) / flare), V(0.0, 0.0, 0.0), V(1.45, 1.0, 1.6));
    neck = SMax(neck, -5.0 - p.y, 0.5);
    neck = std::max(neck, p.y - 1.0);
    d = SMin(d, neck, 0.7);
    return d;
}

CHeadGenerator::CHeadGenerator(int nFaces)
{
    nFaces = std::clamp(nFaces, kMinFaces, kMaxFaces);
    // Square-ish cells: twice as many segments around as rings from pole to pole.
    m_nRings = std::max(4, static_cast<int>(std::lround(std::sqrt(nFaces / 2.0))));
    m_nSegments = std::max(8, static_cast<int>(std::lround(double(nFaces) / m_nRings)));
    BuildGrid();
}

namespace
{
// The grid's rays start on a vertical segment inside the head: horizontal across the band of the
// face, fanning out from its ends over the crown and down the neck. Seen along the rays the head
// has almost no overhangs, and no two rays of one segment meet outside the segment.
constexpr double kRayTop = 1.6;
constexpr double kRayBottom = -2.0;
constexpr double kCapTop = 0.3;     // ring parameter where the crown's fan ends
constexpr double kCapBottom = 0.67; // and where the neck's begins
constexpr int kRelaxPasses = 25;

struct CRay
{
    CHeadVector m_origin;
    double m_theta = 0.0; // from +y
};

CRay RingRay(double s)
{
    CRay ray;
    if (s <= kCapTop)
    {
        ray.m_origin = V(0.0, kRayTop, 0.0);
        ray.m_theta = 0.5 * kPi * s / kCapTop;
    }
    else if (s < kCapBottom)
    {
        const double t = (s - kCapTop) / (kCapBottom - kCapTop);
        ray.m_origin = V(0.0, kRayTop + (kRayBottom - kRayTop) * t, 0.0);
        ray.m_theta = 0.5 * kPi;
    }
    else
    {
        ray.m_origin = V(0.0, kRayBottom, 0.0);
        ray.m_theta = 0.5 * kPi * (1.0 + (s - kCapBottom) / (1.0 - kCapBottom));
    }
    return ray;
}

CHeadVector SurfaceAlong(const CHeadVector& origin, const CHeadVector& dir)
{
    // March inwards from outside and keep the first (outermost) crossing. The field
    // underestimates the distance near blends, so the step is a fraction of it, with a floor
    // below the thinnest rim of the ears.
    double outside = 10.0;
    double t = outside;
    for (;;)
    {
        const double f = CHeadGenerator::Field(origin + dir * t);
        if (f <= 0.0 || t <= 0.0)
        {
            break;
        }
        outside = t;
        t -= std::max(0.004, 0.6 * f);
    }
    double inside = std::max(t, 0.0);
    for (int i = 0; i < 40; ++i)
    {
        const double mid = 0.5 * (inside + outside);
        if (CHeadGenerator::Field(origin + dir * mid) > 0.0)
        {
            outside = mid;
        }
        else
        {
            inside = mid;
        }
    }
    return origin + dir * (0.5 * (inside + outside));
}
} // namespace

namespace
{
CHeadVector FieldGradient(const CHeadVector& p)
{
    const double h = 1e-4;
    return V(CHeadGenerator::Field(p + V(h, 0.0, 0.0)) - CHeadGenerator::Field(p - V(h, 0.0, 0.0)),
             CHeadGenerator::Field(p + V(0.0, h, 0.0)) - CHeadGenerator::Field(p - V(0.0, h, 0.0)),
             CHeadGenerator::Field(p + V(0.0, 0.0, h)) -
                 CHeadGenerator::Field(p - V(0.0, 0.0, h))) *
           (0.5 / h);
}

CHeadVector ProjectToSurface(CHeadVector p)
{
    for (int i = 0; i < 2; ++i)
    {
        const double f = CHeadGenerator::Field(p);
        const CHeadVector g = FieldGradient(p);
        const double gg = Dot(g, g);
        if (gg < 1e-12)
        {
            break;
        }
        p = p - g * (f / gg);
    }
    return p;
}

// Rays sample steep walls sparsely and in steps that follow the grid. Sliding every vertex
// towards the middle of its neighbours within the surface, and back onto it, evens that out.
void RelaxOnSurface(CHeadMesh& mesh, int iterations)
{
    const size_t n = mesh.m_vertices.size();
    std::vector<std::vector<int>> neighbours(n);
    for (const auto& face : mesh.m_faces)
    {
        for (size_t c = 0; c < face.size(); ++c)
        {
            const int a = face[c].m_nVertex;
            const int b = face[(c + 1) % face.size()].m_nVertex;
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
    }
    for (auto& list : neighbours)
    {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    std::vector<CHeadVector> next(n);
    for (int it = 0; it < iterations; ++it)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const CHeadVector& p = mesh.m_vertices[i];
            CHeadVector centre;
            for (int k : neighbours[i])
            {
                centre = centre + mesh.m_vertices[k];
            }
            centre = centre * (1.0 / static_cast<double>(neighbours[i].size()));
            CHeadVector normal = FieldGradient(p);
            const double len = Length(normal);
            normal = len > 0.0 ? normal * (1.0 / len) : V(0.0, 0.0, 0.0);
            CHeadVector move = centre - p;
            move = move - normal * Dot(move, normal);
            next[i] = ProjectToSurface(p + move * 0.5);
        }
        mesh.m_vertices.swap(next);
    }
}
} // namespace

void CHeadGenerator::BuildGrid()
{
    const int nRings = m_nRings;
    const int nSeg = m_nSegments;
    CHeadMesh& mesh = m_head;

    // Vertices: the top pole, rings 1 .. nRings - 1 from the top down, the bottom pole. Segment
    // 0 is at the back of the head, so the texture seam runs down the back.
    mesh.m_vertices.push_back(SurfaceAlong(RingRay(0.0).m_origin, V(0.0, 1.0, 0.0)));
    for (int i = 1; i < nRings; ++i)
    {
        const CRay ray = RingRay(double(i) / nRings);
        for (int j = 0; j < nSeg; ++j)
        {
            const double phi = kPi + 2.0 * kPi * j / nSeg;
            const CHeadVector dir = V(std::sin(ray.m_theta) * std::sin(phi), std::cos(ray.m_theta),
                                      std::sin(ray.m_theta) * std::cos(phi));
            mesh.m_vertices.push_back(SurfaceAlong(ray.m_origin, dir));
        }
    }
    mesh.m_vertices.push_back(SurfaceAlong(RingRay(1.0).m_origin, V(0.0, -1.0, 0.0)));
    const int bottomPole = static_cast<int>(mesh.m_vertices.size()) - 1;
    auto ringVertex = [nSeg](int i, int j) { return 1 + (i - 1) * nSeg + (j % nSeg); };

    // Texture coordinates: one row per pole (a corner per segment) and nSeg + 1 per ring, so the
    // seam has both u = 0 and u = 1.
    for (int j = 0; j < nSeg; ++j)
    {
        mesh.m_texCoords.push_back({(j + 0.5) / nSeg, 1.0});
    }
    for (int i = 1; i < nRings; ++i)
    {
        for (int j = 0; j <= nSeg; ++j)
        {
            mesh.m_texCoords.push_back({double(j) / nSeg, 1.0 - double(i) / nRings});
        }
    }
    for (int j = 0; j < nSeg; ++j)
    {
        mesh.m_texCoords.push_back({(j + 0.5) / nSeg, 0.0});
    }
    const int bottomPoleTex = nSeg + (nRings - 1) * (nSeg + 1);
    auto ringTex = [nSeg](int i, int j) { return nSeg + (i - 1) * (nSeg + 1) + j; };

    // Faces, counter-clockwise seen from outside: lower left, lower right, upper right, upper
    // left, where "right" is the direction of growing segment index.
    for (int j = 0; j < nSeg; ++j)
    {
        mesh.m_faces.push_back(
            {{ringVertex(1, j), ringTex(1, j)}, {ringVertex(1, j + 1), ringTex(1, j + 1)}, {0, j}});
    }
    for (int i = 1; i + 1 < nRings; ++i)
    {
        for (int j = 0; j < nSeg; ++j)
        {
            mesh.m_faces.push_back({{ringVertex(i + 1, j), ringTex(i + 1, j)},
                                    {ringVertex(i + 1, j + 1), ringTex(i + 1, j + 1)},
                                    {ringVertex(i, j + 1), ringTex(i, j + 1)},
                                    {ringVertex(i, j), ringTex(i, j)}});
        }
    }
    for (int j = 0; j < nSeg; ++j)
    {
        mesh.m_faces.push_back({{bottomPole, bottomPoleTex + j},
                                {ringVertex(nRings - 1, j + 1), ringTex(nRings - 1, j + 1)},
                                {ringVertex(nRings - 1, j), ringTex(nRings - 1, j)}});
    }
    RelaxOnSurface(mesh, kRelaxPasses);
    ComputeNormals(mesh);
}

// ---- the blend shapes ----

namespace
{
// Smooth bump: 1 at the centre, 0 from the radius on.
double Falloff(const CHeadVector& p, const CHeadVector& c, const CHeadVector& r)
{
    const CHeadVector q = p - c;
    const double s = Dot(V(q.x / r.x, q.y / r.y, q.z / r.z), V(q.x / r.x, q.y / r.y, q.z / r.z));
    if (s >= 1.0)
    {
        return 0.0;
    }
    const double t = 1.0 - s;
    return t * t;
}

CHeadVector JawOpen(const CHeadVector& p)
{
    // The lower jaw turns about an axis behind the angles of the jaw, so the chin goes mostly
    // down. Its weight is 1 below a line from the lips back to the ear lobes and fades out down
    // the throat and towards the back of the head; the neck stays put, so the box keeps its
    // bottom.
    const CHeadVector pivot = V(0.0, -0.6, -0.6);
    const double line = -1.05 + 0.4 * std::max(0.0, 2.3 - p.z);
    // Sharp between the lips, wide past the corners of the mouth, where the cheeks stretch.
    const double soft =
        0.2 + 0.12 * std::max(0.0, 2.3 - p.z) + 0.35 * SmoothStep(0.4, 1.0, std::fabs(p.x));
    const double below = SmoothStep(line + soft, line - soft, p.y);
    const double front = SmoothStep(-1.0, 0.6, p.z);
    const double throat = 1.0 - SmoothStep(-2.2, -3.0, p.y + 0.5 * (p.z - 1.0));
    const double w = below * front * throat;
    if (w <= 0.0)
    {
        return p;
    }
    const double angle = 0.26 * w;
    const CHeadVector q = p - pivot;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A positive turn about +x takes the front (z > 0) of the jaw down.
    CHeadVector r = V(q.x, q.y * c - q.z * s, q.y * s + q.z * c) + pivot;
    // The skin stretched across the mouth sinks in, so the gap reads as an opening.
    const double lipBand = 4.0 * w * (1.0 - w);
    const double mouth = Falloff(p, V(0.0, -1.05, 2.5), V(0.8, 0.7, 0.9));
    r.z -= 0.7 * lipBand * mouth;
    return r;
}

CHeadVector Smile(const CHeadVector& p)
{
    const CHeadVector m = Mirror(p);
    const double side = p.x < 0.0 ? -1.0 : 1.0;
    CHeadVector r = p;
    // Mouth corners: up, back and a little outwards.
    const double corner = Falloff(m, V(0.7, -1.05, 2.35), V(0.65, 0.55, 0.6));
    r = r + V(0.12 * side, 0.3, -0.2) * corner;
    // The lips follow the corners more gently, the middle staying where it is.
    const double lips = Falloff(m, V(0.35, -1.05, 2.55), V(0.6, 0.4, 0.5));
    r = r + V(0.06 * side, 0.08, -0.04) * lips;
    // Cheeks rise and round forwards.
    const double cheek = Falloff(m, V(1.25, 0.2, 1.9), V(0.75, 0.7, 0.7));
    r = r + V(0.03 * side, 0.16, 0.1) * cheek;
    return r;
}

CHeadVector BrowRaise(const CHeadVector& p)
{
    // Brows lift most, the forehead above them less, and the hairline not at all.
    const CHeadVector m = Mirror(p);
    const double front = SmoothStep(0.8, 1.8, p.z);
    const double band = SmoothStep(1.2, 1.8, p.y) * (1.0 - SmoothStep(2.4, 3.9, p.y));
    const double brow = Falloff(m, V(0.8, 2.0, 2.1), V(0.85, 0.55, 0.8));
    const double lift = 0.5 * std::max(brow, 0.45 * band * front);
    return p + V(0.0, lift, 0.0);
}
} // namespace

CHeadMesh CHeadGenerator::MakeShape(EHeadShape shape) const
{
    CHeadMesh mesh = m_head;
    for (CHeadVector& p : mesh.m_vertices)
    {
        switch (shape)
        {
        case EHeadShape::JawOpen:
            p = JawOpen(p);
            break;
        case EHeadShape::Smile:
            p = Smile(p);
            break;
        case EHeadShape::BrowRaise:
            p = BrowRaise(p);
            break;
        }
    }
    ComputeNormals(mesh);
    return mesh;
}

// ---- normals ----

void ComputeNormals(CHeadMesh& mesh)
{
    std::vector<CHeadVector> sum(mesh.m_vertices.size());
    for (const auto& face : mesh.m_faces)
    {
        // Newell's method: twice the area vector, exact for any planar polygon.
        CHeadVector n;
        for (size_t c = 0; c < face.size(); ++c)
        {
            const CHeadVector& a = mesh.m_vertices[face[c].m_nVertex];
            const CHeadVector& b = mesh.m_vertices[face[(c + 1) % face.size()].m_nVertex];
            n = n + Cross(a, b);
        }
        for (const CHeadCorner& corner : face)
        {
            sum[corner.m_nVertex] = sum[corner.m_nVertex] + n;
        }
    }
    mesh.m_normals.resize(sum.size());
    for (size_t i = 0; i < sum.size(); ++i)
    {
        const double len = Length(sum[i]);
        mesh.m_normals[i] = len > 0.0 ? sum[i] * (1.0 / len) : V(0.0, 0.0, 1.0);
    }
}

// ---- OBJ text ----

namespace
{
void AppendFixed(std::string& out, double value, int decimals)
{
    // Values that round to zero are written without a sign.
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(value) * scale < 0.5)
    {
        value = 0.0;
    }
    char buf[48];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out.append(buf, res.ptr);
}

void AppendInt(std::string& out, int value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}
} // namespace

std::string FormatObj(const CHeadMesh& mesh, const std::string& title)
{
    std::string out;
    out.reserve(mesh.m_faces.size() * 140);
    out += "# ";
    out += title;
    out += "\n# made by velmora-headgen: ";
    AppendInt(out, static_cast<int>(mesh.m_vertices.size()));
    out += " vertices, ";
    AppendInt(out, static_cast<int>(mesh.m_faces.size()));
    out += " faces\n";
    for (const CHeadVector& v : mesh.m_vertices)
    {
        out += "v ";
        AppendFixed(out, v.x, 5);
        out += ' ';
        AppendFixed(out, v.y, 5);
        out += ' ';
        AppendFixed(out, v.z, 5);
        out += '\n';
    }
    for (const auto& t : mesh.m_texCoords)
    {
        out += "vt ";
        AppendFixed(out, t[0], 5);
        out += ' ';
        AppendFixed(out, t[1], 5);
        out += '\n';
    }
    for (const CHeadVector& n : mesh.m_normals)
    {
        out += "vn ";
        AppendFixed(out, n.x, 4);
        out += ' ';
        AppendFixed(out, n.y, 4);
        out += ' ';
        AppendFixed(out, n.z, 4);
        out += '\n';
    }
    for (const auto& face : mesh.m_faces)
    {
        out += 'f';
        for (const CHeadCorner& c : face)
        {
            out += ' ';
            AppendInt(out, c.m_nVertex + 1);
            out += '/';
            AppendInt(out, c.m_nTexCoord + 1);
            out += '/';
            AppendInt(out, c.m_nVertex + 1);
        }
        out += '\n';
    }
    return out;
}

bool WriteObjFile(const std::string& path, const CHeadMesh& mesh, const std::string& title,
                  std::string& error)
{
    const std::string text = FormatObj(mesh, title);
    const std::string temp = path + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
        {
            error = "cannot create " + temp + ": " + std::strerror(errno);
            return false;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file)
        {
            error = "cannot write " + temp;
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
    {
        error = "cannot replace " + path + ": " + ec.message();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

bool WriteHeadFiles(const CHeadGenerator& gen, const std::string& dir, std::string& error)
{
    const std::filesystem::path folder(dir);
    if (!WriteObjFile((folder / "head.obj").string(), gen.Head(), "Velmora sample head", error))
    {
        return false;
    }
    for (const CHeadShapeFile& file : g_headShapeFiles)
    {
        const std::string stem(file.m_fileName, std::strlen(file.m_fileName) - 4);
        if (!WriteObjFile((folder / file.m_fileName).string(), gen.MakeShape(file.m_shape),
                          "Velmora sample head, blend shape " + stem, error))
        {
            return false;
        }
    }
    return true;
}

// ---- the command line ----

namespace
{
const char kUsage[] = "usage: velmora-headgen OUTDIR [--faces N]\n"
                      "Writes head.obj, jaw_open.obj, smile.obj and brow_raise.obj into OUTDIR.\n";

bool ParseFaces(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto res = std::from_chars(text, end, value);
    return res.ec == std::errc() && res.ptr == end;
}
} // namespace

int RunHeadgen(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    std::string outDir;
    int nFaces = CHeadGenerator::kDefaultFaces;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
        {
            out << kUsage;
            return 0;
        }
        if (arg == "--faces")
        {
            if (i + 1 >= argc)
            {
                err << "velmora-headgen: --faces needs a number\n" << kUsage;
                return 2;
            }
            const char* value = argv[++i];
            if (!ParseFaces(value, nFaces) || nFaces < CHeadGenerator::kMinFaces ||
                nFaces > CHeadGenerator::kMaxFaces)
            {
                err << "velmora-headgen: --faces must be a whole number from "
                    << CHeadGenerator::kMinFaces << " to " << CHeadGenerator::kMaxFaces
                    << ", not \"" << value << "\"\n";
                return 2;
            }
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            err << "velmora-headgen: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
        else if (outDir.empty())
        {
            outDir = arg;
        }
        else
        {
            err << "velmora-headgen: more than one output folder (" << outDir << ", " << arg
                << ")\n"
                << kUsage;
            return 2;
        }
    }
    if (outDir.empty())
    {
        err << "velmora-headgen: no output folder given\n" << kUsage;
        return 2;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec)
    {
        err << "velmora-headgen: cannot create folder " << outDir << ": " << ec.message() << "\n";
        return 1;
    }

    const CHeadGenerator gen(nFaces);
    std::string error;
    if (!WriteHeadFiles(gen, outDir, error))
    {
        err << "velmora-headgen: " << error << "\n";
        return 1;
    }
    const CHeadMesh& head = gen.Head();
    out << "wrote head.obj, jaw_open.obj, smile.obj, brow_raise.obj to " << outDir << ": "
        << head.m_vertices.size() << " vertices, " << head.m_faces.size() << " faces\n";
    return 0;
}
