/*
 * Turns face clusters of a head mesh into JSON text and back, and decides whether clusters read
 * earlier belong to a given head. Writing checks the faces against the head, derives each
 * cluster's vertices and stores the head's counts with a hash of its faces. Reading goes from Load
 * to Parse, which takes the document through CheckFormat, ReadHead and ReadCluster in that order;
 * the first to return a text stops it, and that text becomes m_error. Fits needs a successful read
 * before it, as it compares a head with what Parse stored.
 */
#include "CClusterFile.h"

#include "CMesh.h"
#include "JsonValue.h"
#include "StdioFile.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Feeds the four bytes of value into hash, lowest byte first whatever the machine's byte order:
// 258 (0x102) goes in as 2, 1, 0, 0.
inline void HashInt(std::uint64_t& hash, std::int32_t value)
{
    // Unsigned, so that the shifts of a negative value are plain bit moves; -1 goes in as four
    // bytes of 0xFF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The xor has to come before the multiplication: that order makes it FNV-1a, and the other
        // order would give different fingerprints from those in files already written.
        hash ^= (bits >> shift) & 0xFFu;
        hash *= kFnvPrime;
    }
}

// For messages only: quotes inside the text are not escaped.
CString Quoted(const CString& text)
{
    return CString("\"" + text.str() + "\"");
}

// "cluster 3 ("Brow")": 1-based, as a person counts.
CString ClusterLabel(size_t index, const CString* name)
{
    CString label;
    label.Format("cluster %zu", index + 1);
    // Callers pass null for name while the cluster has no name fit to show.
    if (name)
    {
        label += CString(" (" + Quoted(*name).str() + ")");
    }
    return label;
}

// True for finite numbers without a fraction: 3 passes, 2.5 does not. number is also set when a
// fraction or an infinity is refused, so callers use it only after true.
bool WholeNumber(const CJsonValue& value, double& number)
{
    if (!value.IsNumber())
    {
        return false;
    }
    number = value.GetNumber();
    return std::isfinite(number) && std::floor(number) == number;
}

// The value of a hex digit in either case, 'b' and 'B' both giving 11, or -1 for another
// character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// Takes exactly '#' and six hex digits, and sets color only on success. "#1a2b3c" gives the
// channels 26, 43 and 60.
bool ParseColor(const CString& text, COLORREF& color)
{
    const std::string& s = text.str();
    if (s.size() != 7 || s[0] != '#')
    {
        return false;
    }
    int channel[3];
    for (int i = 0; i < 3; ++i)
    {
        // Channel i has its two digits at 1 + 2i and 2 + 2i, so the last one reads s[5] and s[6],
        // the end of the seven characters checked above.
        int high = HexDigit(s[1 + 2 * i]);
        int low = HexDigit(s[2 + 2 * i]);
        if (high < 0 || low < 0)
        {
            return false;
        }
        channel[i] = high * 16 + low;
    }
    color = RGB(channel[0], channel[1], channel[2]);
    return true;
}

// The inverse of ParseColor: two padded digits a channel keep the text at the seven characters
// that it insists on.
CString FormatColor(COLORREF color)
{
    CString text;
    text.Format("#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

// Sixteen digits of four bits fill the 64 bits exactly, so the shifts below lose nothing. Upper
// case is accepted although FormatFingerprint writes lower case, and fingerprint is left alone on
// failure.
bool ParseFingerprint(const CString& text, std::uint64_t& fingerprint)
{
    const std::string& s = text.str();
    if (s.size() != 16)
    {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : s)
    {
        int digit = HexDigit(c);
        if (digit < 0)
        {
            return false;
        }
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    fingerprint = value;
    return true;
}

// Only exactly 1 takes the singular: "1 face", but "0 faces".
CString Plural(long long n, const char* one, const char* many)
{
    CString text;
    text.Format("%lld %s", n, n == 1 ? one : many);
    return text;
}

// Line and column (1-based) of a byte offset, for a person looking at the file.
CString Where(const std::string& bytes, long long offset)
{
    long long line = 1;
    long long column = 1;
    const long long end = std::min<long long>(offset, static_cast<long long>(bytes.size()));
    for (long long i = 0; i < end; ++i)
    {
        if (bytes[static_cast<size_t>(i)] == '\n')
        {
            ++line;
            column = 1;
        }
        else
        {
            // Columns count bytes, so a character of several UTF-8 bytes advances the column by
            // more than one.
            ++column;
        }
    }
    CString text;
    text.Format("at offset %lld (line %lld, column %lld)", offset, line, column);
    return text;
}
} // namespace

// Depends on how the faces join vertices, not on where the vertices lie, so a head whose points
// have moved keeps its fingerprint. The vertex count is not hashed, which is why Fits compares it
// separately. One triangle on vertices 0, 1, 2 hashes the integers 1, 3, 0, 1, 2.
std::uint64_t TopologyFingerprint(const CMesh& mesh)
{
    std::uint64_t hash = kFnvOffset;
    HashInt(hash, mesh.m_nFaces);
    for (int f = 0; f < mesh.m_nFaces; ++f)
    {
        const int corners = mesh.m_faceSizes[f];
        // The corner count ahead of the indices marks where each face ends; without it, the same
        // run of indices split into faces differently could hash alike.
        HashInt(hash, corners);
        const int* indices = mesh.m_faceVertices[f];
        for (int c = 0; c < corners; ++c)
        {
            HashInt(hash, indices[c]);
        }
    }
    return hash;
}

CString FormatFingerprint(std::uint64_t fingerprint)
{
    CString text;
    // Padding with zeros keeps small values at the 16 digits ParseFingerprint requires. The cast
    // matches the type that %llx expects, which std::uint64_t need not be.
    text.Format("%016llx", static_cast<unsigned long long>(fingerprint));
    return text;
}

// Builds the whole document in memory and assigns bytes last, so a refused face leaves the
// caller's bytes as they were.
bool CClusterFile::Write(const CMesh* head, const CString& headPath,
                         const std::vector<CClusterFileEntry>& clusters, std::string& bytes)
{
    m_error.Empty();
    if (!head)
    {
        m_error = "there is no head, and the clusters' faces mean nothing without one";
        return false;
    }
    try
    {
        CJsonValue list = CJsonValue::Array();
        list.Reserve(static_cast<int>(clusters.size()));
        std::vector<int> vertices;
        for (size_t i = 0; i < clusters.size(); ++i)
        {
            const CClusterFileEntry& cluster = clusters[i];
            CJsonValue faces = CJsonValue::Array();
            faces.Reserve(static_cast<int>(cluster.m_faces.size()));
            // The vector is shared by all clusters to reuse its storage; without this, a cluster
            // would also list the vertices of those before it.
            vertices.clear();
            for (int f : cluster.m_faces)
            {
                // Must come before the face is used as an index into the head's arrays below.
                if (f < 0 || f >= head->m_nFaces)
                {
                    m_error.Format("%s holds face %d, which this head of %s does not have",
                                   ClusterLabel(i, &cluster.m_name).GetString(), f,
                                   Plural(head->m_nFaces, "face", "faces").GetString());
                    return false;
                }
                faces.Append(CJsonValue::Number(f));
                const int* indices = head->m_faceVertices[f];
                for (int c = 0, n = head->m_faceSizes[f]; c < n; ++c)
                {
                    // A corner that refers to no vertex of the head is left out of the list; the
                    // face itself is still written.
                    if (indices[c] >= 0 && indices[c] < head->m_nVertices)
                    {
                        vertices.push_back(indices[c]);
                    }
                }
            }
            // Sorting brings equal indices together, as std::unique drops only neighbouring
            // repeats. Faces (0 1 2) and (2 1 3) gather 0 1 2 2 1 3 and leave 0 1 2 3. The faces
            // keep their order and repeats.
            std::sort(vertices.begin(), vertices.end());
            vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
            CJsonValue vertexList = CJsonValue::Array();
            vertexList.Reserve(static_cast<int>(vertices.size()));
            for (int v : vertices)
            {
                vertexList.Append(CJsonValue::Number(v));
            }
            CJsonValue entry = CJsonValue::Object();
            entry.Set("name", CJsonValue::Text(cluster.m_name))
                .Set("color", CJsonValue::Text(FormatColor(cluster.m_color)))
                .Set("faces", std::move(faces))
                .Set("vertices", std::move(vertexList));
            list.Append(std::move(entry));
        }
        CJsonValue headJson = CJsonValue::Object();
        // Fits later holds these counts and this fingerprint against another head, so they have to
        // come from the same head the faces were checked with.
        headJson.Set("path", CJsonValue::Text(headPath))
            .Set("vertices", CJsonValue::Number(head->m_nVertices))
            .Set("faces", CJsonValue::Number(head->m_nFaces))
            .Set("fingerprint", CJsonValue::Text(FormatFingerprint(TopologyFingerprint(*head))));
        CJsonValue document = CJsonValue::Object();
        document.Set("format", CJsonValue::Text(kClusterFileFormat))
            .Set("version", CJsonValue::Number(kClusterFileVersion))
            .Set("head", std::move(headJson))
            .Set("clusters", std::move(list));
        bytes = JsonWrite(document);
    }
    catch (const std::bad_alloc&)
    {
        m_error = "there is not enough memory to write the clusters";
        return false;
    }
    return true;
}

// Reads the whole file into memory before parsing it. Failures to open or to read end in the same
// handler below, which turns the exception into m_error.
bool CClusterFile::Load(LPCTSTR path)
{
    // Set before anything can fail, so that GetErrorMessage can name the file for every failure
    // from here on.
    m_path = path ? path : "";
    m_error.Empty();
    CStdioFile file;
    CFileException error;
    std::string bytes;
    try
    {
        if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeBinary, &error))
        {
            throw error;
        }
        // Something like an endless device would keep the read loop below from ever finishing.
        if (!file.IsRegularFile())
        {
            m_error = "it is not a regular file";
            return false;
        }
        char buffer[65536];
        // A read of 0 bytes means the end of the file; a short read is simply appended and the
        // loop goes on.
        for (UINT n; (n = file.Read(buffer, sizeof buffer)) > 0;)
        {
            bytes.append(buffer, n);
        }
    }
    catch (const CFileException& e)
    {
        // The exception's message begins with the path, which GetErrorMessage adds again.
        CString message = e.GetErrorMessage();
        const CString prefix = e.m_strFileName + ": ";
        // rfind with position 0 tests only the start of the message. For a file "a.json", "a.json:
        // denied" is cut to "denied", and a message without that prefix is kept whole.
        m_error =
            message.str().rfind(prefix.str(), 0) == 0 ? message.Mid(prefix.GetLength()) : message;
        return false;
    }
    catch (const std::bad_alloc&)
    {
        m_error = "there is not enough memory to read it";
        return false;
    }
    return Parse(bytes);
}

namespace
{
// The steps of Parse. Each gives the reason a file is refused, or nothing.

// "format" and "version": this program's format, at a version it reads.
CString CheckFormat(const CJsonValue& document)
{
    CString error;
    const CJsonValue* format = document.Find("format");
    if (!format || !format->IsText())
    {
        error.Format("it is not a cluster file (it has no \"format\": \"%s\")",
                     kClusterFileFormat);
        return error;
    }
    if (format->GetText().str() != kClusterFileFormat)
    {
        error.Format("its format is %s, not \"%s\"", Quoted(format->GetText()).GetString(),
                     kClusterFileFormat);
        return error;
    }
    const CJsonValue* version = document.Find("version");
    double number = 0;
    // Refuses 0, 1.5 and the text "1" alike. The null test has to come first, as WholeNumber takes
    // a reference.
    if (!version || !WholeNumber(*version, number) || number < 1)
    {
        return "its format version is missing or not a whole number from 1 up";
    }
    if (number > kClusterFileVersion)
    {
        // Printed with %.0f because the file's number is still a double and may be far beyond an
        // int.
        error.Format("it has format version %.0f, newer than the version %d this "
                     "program reads",
                     number, kClusterFileVersion);
    }
    return error;
}

// "head": its vertex and face counts and its fingerprint (into fingerprint, even when
// that is refused), and its path when it has one.
CString ReadHead(const CJsonValue& document, double& nVertices, double& nFaces,
                 std::uint64_t& fingerprint, CString& path)
{
    const CJsonValue* head = document.Find("head");
    const CJsonValue* headVertices = head ? head->Find("vertices") : nullptr;
    const CJsonValue* headFaces = head ? head->Find("faces") : nullptr;
    const CJsonValue* headFingerprint = head ? head->Find("fingerprint") : nullptr;
    // Each count is compared only after WholeNumber has set it. The upper limit is the largest
    // 32-bit int, which makes Parse's conversions exact and lets any face number below the count
    // fit an int.
    if (!head || !head->IsObject() || !headVertices || !WholeNumber(*headVertices, nVertices) ||
        nVertices < 0 || nVertices > 2147483647.0 || !headFaces ||
        !WholeNumber(*headFaces, nFaces) || nFaces < 0 || nFaces > 2147483647.0)
    {
        return "its head has no vertex and face counts (whole numbers)";
    }
    if (!headFingerprint || !headFingerprint->IsText() ||
        !ParseFingerprint(headFingerprint->GetText(), fingerprint))
    {
        return "its head has no topology fingerprint (16 hex digits)";
    }
    // The path is optional: when it is missing or not a text, path stays as the caller passed it
    // and the file is still accepted.
    if (const CJsonValue* headPath = head->Find("path"); headPath && headPath->IsText())
    {
        path = headPath->GetText();
    }
    return CString();
}

// Cluster index of "clusters": its name, its colour, its faces (each one of the head's
// nFaces, nHeadFaces as a count) and the number of its vertices.
CString ReadCluster(const CJsonValue& cluster, size_t index, double nFaces, long long nHeadFaces,
                    CClusterFileEntry& entry)
{
    const CJsonValue* name = cluster.Find("name");
    if (!name || !name->IsText())
    {
        return CString(ClusterLabel(index, nullptr).str() + " has no name");
    }
    // The messages format names with %s, which stops at a NUL, so such a name would be shown cut
    // short. This refusal therefore gives only the cluster's number.
    if (name->GetText().str().find('\0') != std::string::npos)
    {
        return CString(ClusterLabel(index, nullptr).str() + " has a name with a NUL character");
    }
    entry.m_name = name->GetText();
    const CString label = ClusterLabel(index, &entry.m_name);
    const CJsonValue* color = cluster.Find("color");
    if (!color || !color->IsText() || !ParseColor(color->GetText(), entry.m_color))
    {
        // For a first cluster "Brow" coloured "red" this reads: cluster 1 ("Brow") has the color
        // "red", not one of the form "#rrggbb". A colour that is missing or not a text gives "no
        // color" instead.
        return CString(label.str() + " has " +
                       (color && color->IsText() ? "the color " + Quoted(color->GetText()).str()
                                                 : std::string("no color")) +
                       ", not one of the form \"#rrggbb\"");
    }
    const CJsonValue* faces = cluster.Find("faces");
    if (!faces || !faces->IsArray())
    {
        return CString(label.str() + " has no list of faces");
    }
    entry.m_faces.reserve(static_cast<size_t>(faces->GetCount()));
    CString error;
    for (int k = 0; k < faces->GetCount(); ++k)
    {
        double face = 0;
        if (!WholeNumber(faces->GetAt(k), face))
        {
            error.Format("%s: entry %d of its faces is not a whole number", label.GetString(),
                         k + 1);
            return error;
        }
        // Compared as a double before the conversion to int, since converting a number like 1e300
        // would be undefined. With 12 faces, 11 is the last one accepted. The message counts
        // entries from 1 but shows the face number as the file has it, from 0.
        if (face < 0 || face >= nFaces)
        {
            error.Format("%s: entry %d of its faces, %.15g, is not one of the %s of "
                         "its head",
                         label.GetString(), k + 1, face,
                         Plural(nHeadFaces, "face", "faces").GetString());
            return error;
        }
        entry.m_faces.push_back(static_cast<int>(face));
    }
    // A missing list is no error and leaves the count at 0; the entries themselves are not looked
    // at.
    if (const CJsonValue* vertices = cluster.Find("vertices"); vertices && vertices->IsArray())
    {
        entry.m_nVertices = vertices->GetCount();
    }
    return error;
}
} // namespace

// Clears the results of an earlier read first, so a refused file leaves no clusters behind. m_path
// is not touched, as Load sets it before calling here.
bool CClusterFile::Parse(const std::string& bytes)
{
    m_error.Empty();
    m_headPath.Empty();
    m_nHeadVertices = 0;
    m_nHeadFaces = 0;
    m_fingerprint = 0;
    m_clusters.clear();
    try
    {
        CJsonValue document;
        CJsonError jsonError;
        if (!JsonParse(bytes, document, jsonError))
        {
            m_error = CString("it is not JSON: " + jsonError.m_message.str() + " " +
                              Where(bytes, jsonError.m_nOffset).str());
            return false;
        }
        m_error = CheckFormat(document);
        if (!m_error.IsEmpty())
        {
            return false;
        }
        double nVertices = 0;
        double nFaces = 0;
        CString headPath;
        m_error = ReadHead(document, nVertices, nFaces, m_fingerprint, headPath);
        if (!m_error.IsEmpty())
        {
            return false;
        }
        // Exact, because ReadHead has accepted only whole numbers from 0 to 2147483647.
        m_nHeadVertices = static_cast<long long>(nVertices);
        m_nHeadFaces = static_cast<long long>(nFaces);
        m_headPath = headPath;

        const CJsonValue* clusters = document.Find("clusters");
        if (!clusters || !clusters->IsArray())
        {
            m_error = "it has no list of clusters";
            return false;
        }
        // Collected aside and moved into m_clusters after the last one is accepted: one bad
        // cluster, or running out of memory, leaves m_clusters empty rather than partly filled.
        std::vector<CClusterFileEntry> entries;
        entries.reserve(static_cast<size_t>(clusters->GetCount()));
        for (int i = 0; i < clusters->GetCount(); ++i)
        {
            // A new entry each round, because ReadCluster appends to the faces it is given.
            CClusterFileEntry entry;
            m_error = ReadCluster(clusters->GetAt(i), static_cast<size_t>(i), nFaces, m_nHeadFaces,
                                  entry);
            if (!m_error.IsEmpty())
            {
                return false;
            }
            entries.push_back(std::move(entry));
        }
        m_clusters = std::move(entries);
    }
    catch (const std::bad_alloc&)
    {
        m_error = "there is not enough memory to read it";
        return false;
    }
    return true;
}

// Goes from the cheapest test to the dearest, and each failure has its own message: first the
// counts, then the hash over all faces, then the clusters' own face numbers.
bool CClusterFile::Fits(const CMesh* head)
{
    m_error.Empty();
    if (!head)
    {
        m_error = "there is no head to match its clusters with";
        return false;
    }
    // The vertex count matters by itself: an extra vertex that no face uses leaves the fingerprint
    // unchanged.
    if (head->m_nVertices != m_nHeadVertices || head->m_nFaces != m_nHeadFaces)
    {
        m_error = CString("it was made for a head of " +
                          Plural(m_nHeadVertices, "vertex", "vertices").str() + " and " +
                          Plural(m_nHeadFaces, "face", "faces").str() + "; this head has " +
                          Plural(head->m_nVertices, "vertex", "vertices").str() + " and " +
                          Plural(head->m_nFaces, "face", "faces").str());
        return false;
    }
    const std::uint64_t own = TopologyFingerprint(*head);
    if (own != m_fingerprint)
    {
        m_error =
            CString("its head's topology fingerprint is " + FormatFingerprint(m_fingerprint).str() +
                    "; this head's is " + FormatFingerprint(own).str() +
                    " (the same counts, but the faces join other vertices)");
        return false;
    }
    // Parse has already held its faces to the file's face count, which equals this head's by now.
    // m_clusters is public, though, and this also covers entries put there by other means, before
    // a caller indexes the head with them.
    for (size_t i = 0; i < m_clusters.size(); ++i)
    {
        for (int f : m_clusters[i].m_faces)
        {
            if (f < 0 || f >= head->m_nFaces)
            {
                m_error.Format("%s holds face %d, which this head does not have",
                               ClusterLabel(i, &m_clusters[i].m_name).GetString(), f);
                return false;
            }
        }
    }
    return true;
}

CString CClusterFile::GetErrorMessage() const
{
    // With no path, as after Parse on bytes alone, the reason stands by itself.
    return m_path.IsEmpty() ? m_error : CString(m_path.str() + ": " + m_error.str());
}
