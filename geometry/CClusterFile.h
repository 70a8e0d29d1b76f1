// CClusterFile: face clusters of a head in a JSON file, as File, Export Clusters writes
// them and Import Clusters and velmora-inspect --clusters read them (README.md, "The
// cluster file"):
//
//   { "format": "velmora-clusters", "version": 1,
//     "head": { "path": ..., "vertices": V, "faces": F, "fingerprint": "16 hex digits" },
//     "clusters": [ { "name": ..., "color": "#rrggbb", "faces": [...], "vertices": [...] } ] }
//
//   CClusterFile file;
//   if (!file.Load(path) || !file.Fits(head)) message(file.GetErrorMessage());
//   else use file.m_clusters
//
// Load and Parse accept a file only when all of it is sound: the format and a version
// this program reads, a head with both counts and a fingerprint, and for every cluster a
// name (a text, the empty one included), a colour "#rrggbb" and faces that are whole
// numbers from 0 to the head's face count - 1; "vertices" is for other tools and is only
// counted. Fits then compares the head with the file's. No exception leaves the class: a
// file too big for memory is an error like any other.
#pragma once

#include "String.h"
#include "PlatformTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CMesh;

constexpr char kClusterFileFormat[] = "velmora-clusters";
constexpr int kClusterFileVersion = 1;

struct CClusterFileEntry
{
    CString m_name;
    COLORREF m_color = 0;
    std::vector<int> m_faces; // in picking order, repeats kept
    int m_nVertices = 0;      // read: the length of the file's "vertices" list
};

// FNV-1a (64 bits) over 32-bit little-endian integers: the face count, then for each face
// its corner count and its 0-based vertex indices in order.
std::uint64_t TopologyFingerprint(const CMesh& mesh);
// 16 lowercase hex digits.
CString FormatFingerprint(std::uint64_t fingerprint);

class CClusterFile
{
public:
    // The bytes of the file for these clusters of head, loaded from headPath (written as
    // given); false with m_error when there is no head or a face is not one of its faces.
    bool Write(const CMesh* head, const CString& headPath,
               const std::vector<CClusterFileEntry>& clusters, std::string& bytes);

    // Reads the file at path and parses it. false with m_error set otherwise.
    bool Load(LPCTSTR path);
    bool Parse(const std::string& bytes);
    // Whether the clusters read fit head: same vertex and face counts and fingerprint.
    bool Fits(const CMesh* head);

    // m_error, after the file's path when Load named one: "PATH: REASON".
    CString GetErrorMessage() const;

    CString m_path;
    CString m_headPath;
    long long m_nHeadVertices = 0;
    long long m_nHeadFaces = 0;
    std::uint64_t m_fingerprint = 0;
    std::vector<CClusterFileEntry> m_clusters;
    CString m_error; // why the last operation failed, without the path
};
