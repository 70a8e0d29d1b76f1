// The sample-head generator: a stylised head as a closed latitude-longitude grid, three blend
// shapes of the same topology, and a writer of byte-for-byte reproducible OBJ files.
//
// Usage: CHeadGenerator gen(15000); then gen.Head() and gen.MakeShape(...) give meshes that
// WriteObjFile stores. RunHeadgen is the whole command line, returning the exit code.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

struct CHeadVector
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Every corner uses the same index for its vertex and its normal (one normal per vertex).
struct CHeadCorner
{
    int m_nVertex = 0;
    int m_nTexCoord = 0;
};

struct CHeadMesh
{
    std::vector<CHeadVector> m_vertices;
    std::vector<std::array<double, 2>> m_texCoords;
    std::vector<CHeadVector> m_normals;
    std::vector<std::vector<CHeadCorner>> m_faces;
};

enum class EHeadShape
{
    JawOpen,
    Smile,
    BrowRaise,
};

struct CHeadShapeFile
{
    EHeadShape m_shape;
    const char* m_fileName;
};

// The blend shapes in the order the assets list them.
extern const std::array<CHeadShapeFile, 3> g_headShapeFiles;

class CHeadGenerator
{
public:
    static constexpr int kDefaultFaces = 15000;
    static constexpr int kMinFaces = 1000;
    static constexpr int kMaxFaces = 200000;

    // nFaces is a target; the grid is the nearest one of that size.
    explicit CHeadGenerator(int nFaces = kDefaultFaces);

    const CHeadMesh& Head() const { return m_head; }
    int Rings() const { return m_nRings; }
    int Segments() const { return m_nSegments; }

    // The head with the shape's displacement applied and its normals recomputed.
    CHeadMesh MakeShape(EHeadShape shape) const;

    // Signed distance estimate of the head's surface: negative inside.
    static double Field(const CHeadVector& p);

private:
    void BuildGrid();

    int m_nRings = 0;    // latitude bands, pole to pole
    int m_nSegments = 0; // quads around each band
    CHeadMesh m_head;
};

// Area-weighted vertex normals from the faces as they are wound.
void ComputeNormals(CHeadMesh& mesh);

// Writes the mesh as OBJ text with a fixed number of decimals, independent of the locale.
std::string FormatObj(const CHeadMesh& mesh, const std::string& title);

// Writes through a temporary file, so an existing file is replaced only by a complete one.
bool WriteObjFile(const std::string& path, const CHeadMesh& mesh, const std::string& title,
                  std::string& error);

// head.obj and the blend shapes' files in the folder, which must exist.
bool WriteHeadFiles(const CHeadGenerator& gen, const std::string& dir, std::string& error);

int RunHeadgen(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
