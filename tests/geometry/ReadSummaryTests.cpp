// The status bar's line about a read: the file, how many problems, the first with its line.
#include "CObjReader.h"
#include "ReadSummary.h"
#include "StdioFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace
{
// The bytes of text, then a failed read once the second pass has passed failAt.
class CFailingSource : public CObjSource
{
public:
    CFailingSource(std::string text, size_t failAt) : m_text(std::move(text)), m_nFailAt(failAt) {}
    size_t Read(char* buffer, size_t count) override
    {
        // m_nPass counts the rewinds, so 1 is the second pass. The first pass gets the whole text
        // and can finish; the failure hits when the reader comes back for the data.
        if (m_nPass == 1 && m_nPos >= m_nFailAt)
        {
            throw CFileException(CFileException::hardIO, EIO, "/heads/head.obj");
        }
        // At most 8 bytes go out per call, so the position moves in small steps and the failure
        // can fall in the middle of a pass even if the reader asks for a large block. At the end
        // of the text n is 0, which signals the end.
        size_t n = std::min({count, size_t{8}, m_text.size() - m_nPos});
        m_text.copy(buffer, n, m_nPos);
        m_nPos += n;
        return n;
    }
    void Rewind() override
    {
        ++m_nPass;
        m_nPos = 0;
    }

private:
    std::string m_text;
    size_t m_nFailAt;
    size_t m_nPos = 0;
    int m_nPass = 0;
};
} // namespace

TEST(ReadSummaryTest, FileCountAndTheFirstProblemWithItsLine)
{
    struct Case
    {
        const char* name;
        const char* obj;
        bool named;
        const char* text; // then the first problem's message, as the reader words it
    };
    // The third text holds a lone carriage return and a face index past the vertices. Its first
    // problem concerns the file as a whole, so the expected text gives the count but no line.
    const Case cases[] = {
        {"one problem", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", true,
         "\"head.obj\": 1 problem while reading, on line 4: "},
        {"two, the first on line 2", "v 0 0 0\nv a 0 0\nf 1 2 3\n", true,
         "\"head.obj\": 2 problems while reading; the first, on line 2: "},
        {"the first for the file as a whole", "v 0 0 0\rv 1 0 0\nf 1 2 9\n", true,
         "\"head.obj\": 2 problems while reading; the first: "},
        {"without the name", "v 0 0 0\nv a 0 0\n", false, "1 problem while reading, on line 2: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CObjReader reader;
        reader.LoadFromMemory(c.obj, std::char_traits<char>::length(c.obj));
        // The line below takes front() of this list, which is undefined when the list is empty.
        ASSERT_FALSE(reader.m_problems.empty());
        // The reader's own message is appended to the expected text, so a change of its wording
        // does not break this test; the count, the line and the punctuation are what is checked.
        EXPECT_EQ(ReadProblemsText("/heads/head.obj", reader, c.named).str(),
                  c.text + reader.m_problems.front().m_message.str());
    }
    const char clean[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    CObjReader reader;
    // The array's size includes the terminating NUL, which is not part of the file's text.
    reader.LoadFromMemory(clean, sizeof clean - 1);
    EXPECT_EQ(ReadProblemsText("/heads/head.obj", reader).str(), "") << "a clean read";
}

TEST(ReadSummaryTest, AReadThatFailedPartWayGivesTheErrorFirst)
{
    // Every line here is 8 bytes long. With reads of 8 the positions are 0, 8, 16, 24 and 32: the
    // read at 24 is still below 30 and succeeds, the one at 32 throws. The four vertex lines get
    // through and the face line does not.
    CFailingSource source("v 0 0 0\nv 1 0 0\nv a 0 0\nv 0 1 0\nf 1 2 3\n", 30);
    CObjReader reader;
    reader.LoadFromSource(source);
    // A failed read still leaves a mesh with what came before it, so the error and the mesh have
    // to be checked separately.
    ASSERT_NE(reader.m_pMesh, nullptr);
    ASSERT_FALSE(reader.m_error.IsEmpty());
    EXPECT_EQ(ReadProblemsText("/heads/head.obj", reader).str(),
              reader.m_error.str() +
                  " (what was read before is kept); \"head.obj\": 1 problem "
                  "while reading, on line 3: " +
                  reader.m_problems.front().m_message.str());
    EXPECT_EQ(QuotedFileName("head.obj").str(), "\"head.obj\"");
}
