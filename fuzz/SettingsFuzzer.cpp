// libFuzzer target: the settings file. An input is "section\0entry\0value\0" followed by
// the bytes of a settings file (a part left out is "System", "FaceShapeName" or "/a.obj").
// The file is read, the value written under that section and entry, and the file read
// again. What must hold:
//
//   - a write that is refused leaves the file byte for byte as it was and says why, and
//     only a name or a value the file cannot hold, or a file that is no regular file, is
//     refused;
//   - after a write, the entry reads as the value written, and every other entry of the
//     file reads as it did before;
//   - outside the written entry's line the file is byte for byte what it was. Taken as
//     lines (each with its line end), the old and the new file have the same lines before
//     and after one run, which in the old file is at most one line. Either the new file is
//     the old one with bytes inserted at one place, and the new run is made of one line of
//     the written entry, at most one header of its section and the old run (a last line
//     without a line feed, given one, or the written entry's line with its value grown);
//     or the written entry's one line changed, keeping its name as spelt and its line end.
//
// One input in 16 (by its hash) takes the file's path, the others the bytes in memory. Any
// breach aborts with its description; sanitizers report the rest.
#include "Profile.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// One input in kFileShare goes through the settings file itself: written, read by
// GetProfileString, replaced by WriteProfileString, read back. The others go through the
// same rules on the file's bytes in memory, which cost no system calls (the file's own
// handling is the same for any bytes).
constexpr uint64_t kFileShare = 16;
std::string g_folder;
std::string g_path;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

// A line's bytes without its line end ("\n", "\r\n", or at the end of the file "\r" or
// nothing), and the line end.
struct CIniLine
{
    std::string m_text;
    std::string m_end;
    bool operator==(const CIniLine& other) const
    {
        return m_text == other.m_text && m_end == other.m_end;
    }
};

std::vector<CIniLine> Lines(const std::string& data)
{
    std::vector<CIniLine> lines;
    size_t begin = 0;
    while (begin < data.size())
    {
        size_t newline = data.find('\n', begin);
        size_t next = newline == std::string::npos ? data.size() : newline + 1;
        size_t end = newline == std::string::npos ? data.size() : newline;
        if (end > begin && data[end - 1] == '\r')
        {
            --end;
        }
        lines.push_back({data.substr(begin, end - begin), data.substr(end, next - end)});
        begin = next;
    }
    return lines;
}

// The line after its leading blanks (and, on the first line, a byte-order mark).
std::string_view Rest(const CIniLine& line, bool first)
{
    std::string_view text = line.m_text;
    if (first && text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        text.remove_prefix(3);
    }
    while (!text.empty() && IsBlank(text.front()))
    {
        text.remove_prefix(1);
    }
    return text;
}

std::optional<std::string_view> SectionName(const CIniLine& line, bool first)
{
    std::string_view rest = Rest(line, first);
    if (rest.empty() || rest.front() != '[' || rest.find(']') == std::string_view::npos)
    {
        return std::nullopt;
    }
    return Trimmed(rest.substr(1, rest.find(']') - 1));
}

std::optional<std::string_view> EntryName(const CIniLine& line, bool first)
{
    std::string_view rest = Rest(line, first);
    if (rest.empty() || rest.front() == ';' || rest.front() == '[')
    {
        return std::nullopt;
    }
    size_t equals = rest.find('=');
    if (equals == std::string_view::npos || Trimmed(rest.substr(0, equals)).empty())
    {
        return std::nullopt;
    }
    return Trimmed(rest.substr(0, equals));
}

bool IsEntryOf(const CIniLine& line, bool first, std::string_view entry)
{
    std::optional<std::string_view> name = EntryName(line, first);
    return name && SameName(*name, entry);
}

// The (section, entry) pairs of the file as its lines name them, at most 64; names with a
// NUL in them are left out, as no caller can name them.
std::vector<std::pair<std::string, std::string>> Keys(const std::vector<CIniLine>& lines)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::optional<std::string> section;
    for (size_t i = 0; i < lines.size() && keys.size() < 64; ++i)
    {
        if (std::optional<std::string_view> name = SectionName(lines[i], i == 0))
        {
            section = std::string(*name);
        }
        else if (std::optional<std::string_view> entry = EntryName(lines[i], i == 0);
                 entry && section && !section->empty() &&
                 section->find('\0') == std::string::npos &&
                 entry->find('\0') == std::string_view::npos)
        {
            keys.emplace_back(*section, std::string(*entry));
        }
    }
    return keys;
}

// Names and values the file format can hold: a name has no line break and no blank at
// either end; a section's name no "]", an entry's no "=" and no ";" or "[" to start
// with; a value no line break.
bool Storable(const std::string& section, const std::string& entry, const std::string& value)
{
    auto plain = [](const std::string& name)
    {
        return !name.empty() && name.find_first_of("\r\n") == std::string::npos &&
               !IsBlank(name.front()) && !IsBlank(name.back());
    };
    return plain(section) && section.find(']') == std::string::npos && plain(entry) &&
           entry.find('=') == std::string::npos && entry.front() != ';' && entry.front() != '[' &&
           value.find_first_of("\r\n") == std::string::npos;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return false;
    }
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        {
            bytes.append(buffer, n);
        }
        std::fclose(f);
    }
    return bytes;
}

const char kUnset[] = "\x01<unset>";

std::string Get(const std::string& section, const std::string& entry)
{
    return CProfile::GetProfileString(section.c_str(), entry.c_str(), kUnset).str();
}

// The line check of the header above: "" when the new file differs from the old one only
// in the written entry's line (or lines added for it).
std::string CompareFiles(const std::string& before, const std::string& after,
                         const std::string& section, const std::string& entry)
{
    if (after == before)
    {
        return ""; // the entry had that value already
    }
    const std::vector<CIniLine> oldLines = Lines(before);
    const std::vector<CIniLine> newLines = Lines(after);
    size_t head = 0;
    while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head])
    {
        ++head;
    }
    size_t tail = 0;
    while (tail < oldLines.size() - head && tail < newLines.size() - head &&
           oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail])
    {
        ++tail;
    }
    const size_t oldRun = oldLines.size() - head - tail;
    const size_t newRun = newLines.size() - head - tail;
    if (oldRun > 1)
    {
        return "a write changed more than one line of the file";
    }
    // Either bytes were inserted at one place, and only lines for the written entry ...
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
    {
        ++prefix;
    }
    const bool inserted = after.size() > before.size() &&
                          after.compare(prefix + after.size() - before.size(), std::string::npos,
                                        before, prefix, std::string::npos) == 0;
    if (!inserted)
    {
        // ... or the written entry's value was replaced in its line.
        if (oldRun != 1 || newRun != 1 || !IsEntryOf(oldLines[head], head == 0, entry))
        {
            return "the new file is neither the old one with bytes inserted at one place nor "
                   "the old one with the written entry's line changed";
        }
        const CIniLine& was = oldLines[head];
        const CIniLine& now = newLines[head];
        const size_t equals = was.m_text.find('=');
        if (now.m_end != was.m_end ||
            now.m_text.compare(0, equals + 1, was.m_text, 0, equals + 1) != 0)
        {
            return "a replaced entry lost its name as spelt or its line end";
        }
        return "";
    }
    int entries = 0;
    int headers = 0;
    for (size_t i = head; i < head + newRun; ++i)
    {
        const CIniLine& line = newLines[i];
        if (oldRun == 1 && i == head && line.m_text == oldLines[head].m_text &&
            oldLines[head].m_end.find('\n') == std::string::npos && head + 1 == oldLines.size())
        {
            continue; // the old last line, given a line end
        }
        if (oldRun == 1 && i == head && !IsEntryOf(oldLines[head], head == 0, entry))
        {
            return "bytes were inserted into a line that is not the written entry's";
        }
        std::optional<std::string_view> header = SectionName(line, i == 0);
        if (IsEntryOf(line, i == 0, entry))
        {
            ++entries;
        }
        else if (header && SameName(*header, section))
        {
            ++headers;
        }
        else
        {
            return "a write added a line that is neither the entry nor its section's header";
        }
    }
    if (entries != 1 || headers > 1)
    {
        return "a write added other than one entry line and at most one header";
    }
    return "";
}

std::string Check(const std::string& section, const std::string& entry, const std::string& value,
                  const std::string& file, bool throughFile)
{
    if (throughFile && !WriteFile(g_path, file))
    {
        return "cannot write the scratch settings file " + g_path;
    }
    std::string memory = file;
    auto get = [&](const std::string& s, const std::string& e)
    {
        return throughFile
                   ? Get(s, e)
                   : CProfile::GetProfileStringFrom(memory, s.c_str(), e.c_str(), kUnset).str();
    };
    const std::vector<std::pair<std::string, std::string>> keys = Keys(Lines(file));
    std::vector<std::string> was;
    for (const auto& [s, e] : keys)
    {
        was.push_back(get(s, e));
    }
    const bool written =
        (throughFile ? CProfile::WriteProfileString(section.c_str(), entry.c_str(), value.c_str())
                     : CProfile::WriteProfileStringTo(memory, section.c_str(), entry.c_str(),
                                                      value.c_str())) != FALSE;
    const std::string after = throughFile ? ReadFile(g_path) : memory;
    if (!written)
    {
        if (after != file)
        {
            return "a refused write changed the file";
        }
        if (CProfile::LastError().IsEmpty() || (throughFile && !CProfile::LastWriteFailed()))
        {
            return "a refused write says nothing";
        }
        if (Storable(section, entry, value))
        {
            return "a storable value was refused: " + CProfile::LastError().str();
        }
        return "";
    }
    if (!Storable(section, entry, value))
    {
        return "a name or value the file cannot hold was written";
    }
    if (get(section, entry) != value)
    {
        return "the entry written does not read as the value written";
    }
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto& [s, e] = keys[i];
        if (!(SameName(s, section) && SameName(e, entry)) && get(s, e) != was[i])
        {
            return "a write changed the value of another entry: [" + s + "] " + e;
        }
    }
    return CompareFiles(file, after, section, entry);
}

void RemoveFolder()
{
    ::unlink(g_path.c_str());
    ::rmdir(g_folder.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-settings-XXXXXX";
    if (!::mkdtemp(pattern.data()))
    {
        std::perror("velmora settings fuzzer: mkdtemp");
        std::abort();
    }
    g_folder = pattern;
    CProfile::SetFolder(g_folder.c_str());
    CProfile::SetApplicationName("velmora");
    g_path = CProfile::GetFilePath().str();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string parts[3] = {"System", "FaceShapeName", "/a.obj"};
    for (std::string& part : parts)
    {
        size_t nul = input.find('\0');
        if (nul == std::string_view::npos)
        {
            break;
        }
        part = std::string(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    // FNV-1a of the input: the path it takes replays alike.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    std::string fault =
        Check(parts[0], parts[1], parts[2], std::string(input), (hash >> 32) % kFileShare == 0);
    if (!fault.empty())
    {
        std::fprintf(stderr, "velmora fuzz fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
