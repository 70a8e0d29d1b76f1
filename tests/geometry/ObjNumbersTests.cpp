/*
 * Compares ObjParseFloat, ObjParseInt and ObjScanInt with the C library's own conversions.
 * CheckFloat and CheckInt ask the library for the expected result at run time, so the input tables
 * hold only texts. Hand-picked edge cases come first, then seeded random decimals, and the last
 * test sends numbers through a whole CObjReader read. The expected floats depend on the process
 * locale, which is why the locale test has to put it back.
 */
#include "CMesh.h"
#include "CObjReader.h"
#include "ObjNumbers.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Same bits, except that any NaN equals any NaN of the same sign.
::testing::AssertionResult SameFloat(const std::string& text, float expected, float actual)
{
    // Comparing bits tells -0 from 0, which == would not. NaN is handled apart because its payload
    // bits may differ.
    bool same = std::isnan(expected)
                    ? std::isnan(actual) && std::signbit(expected) == std::signbit(actual)
                    : std::memcmp(&expected, &actual, sizeof(float)) == 0;
    if (same)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "'" << text << "': atof gives " << expected << ", ObjParseFloat " << actual;
}

void CheckFloat(const std::string& text)
{
    // The expected value is rounded twice, to double and then to float, and the parser must
    // reproduce that. "1.00000005960464478" lies just above the midpoint between two floats; as a
    // double it becomes exactly the midpoint, which then rounds to 1.0f. Using strtof here would
    // expect the next float up instead.
    float expected = static_cast<float>(std::atof(text.c_str()));
    EXPECT_TRUE(SameFloat(text, expected, ObjParseFloat(text.c_str())));
    char* end = nullptr;
    // strtod leaves end at the start of the text when it finds no number: "abc" must clear the
    // flag, while "1.5abc" must leave it true.
    std::strtod(text.c_str(), &end);
    bool number = true;
    ObjParseFloat(text.c_str(), &number);
    EXPECT_EQ(number, end != text.c_str()) << "'" << text << "'";
}

void CheckInt(const std::string& text)
{
    // Beyond the range of int, the expected value is whatever the platform's atoi returns.
    EXPECT_EQ(ObjParseInt(text.c_str()), std::atoi(text.c_str())) << "'" << text << "'";
    char* end = nullptr;
    // The stopping position matters as well as the value: "12/34" must stop at the slash, and "-"
    // must report the start of the text, not the place after the sign.
    std::strtol(text.c_str(), &end, 10);
    const char* ours = nullptr;
    ObjScanInt(text.c_str(), &ours);
    EXPECT_EQ(ours, end) << "'" << text << "'";
}
} // namespace

TEST(ObjNumbersTest, FloatsMatchAtofOnAwkwardInput)
{
    const char* inputs[] = {
        "0",
        "-0",
        "+0",
        "1",
        "-1",
        "1.5",
        ".5",
        "-.5",
        "+.5",
        "5.",
        "1e5",
        "1E-5",
        "1e",
        "1e+",
        "1e-",
        "1.e3",
        ".e3",
        "e3",
        ".",
        "-",
        "+",
        "",
        "+-1",
        "--1",
        "abc",
        "0x1p3",
        "0X1A",
        "-0x1.8p1",
        "0x",
        "0xg",
        "00x1",
        "0x.8",
        "inf",
        "-inf",
        "INF",
        "Infinity",
        "infinit",
        "nan",
        "-nan",
        "NaN",
        "nan(123)",
        "nanx",
        "1e39",
        "-1e39",
        "3.4028235e38",
        "3.4028236e38",
        "3.40282357e38",
        "1.17549435e-38",
        "1.4e-45",
        "7e-46",
        "7.1e-46",
        "7.006492321624085e-46",
        "1e-50",
        "1e-400",
        "1e400",
        "1e999999999999",
        "1e-99999999999",
        "123456789012345678901234567890",
        "0.1234567890123456789",
        "0.12345678901234567890",
        "9007199254740992",
        "9007199254740993",
        "9007199254740993e-5",
        "18446744073709551615",
        "18446744073709551616",
        "0000000000000000000000001.5",
        "1e22",
        "1e23",
        "4.5e22",
        "123456e-22",
        "123456e-28",
        "1.7976931348623157e308",
        "2.2250738585072014e-308",
        "4.9e-324",
        "1.5abc",
        "1.5/2",
        "12/34",
        "1.2.3",
        "1e5e5",
        "1_000",
        "1,5",
        "\v1.5",
        "\f2",
        " 3",
        "\v-0x10",
        "0.1",
        "0.2",
        "0.3",
        "16777217",
        "16777219",
        "33554435",
        "0.000000059604644775390625",
        "2.98023223876953125e-8",
        "1.0000000596046448",
        "1.00000005960464478",
        "-0.000001",
        "0.999999999999999999999",
        "-1.23456789e-7",
        "\xD9\xA1",
        "1\xD9\xA1",
    };
    for (const char* text : inputs)
    {
        CheckFloat(text);
    }
}

TEST(ObjNumbersTest, FloatsMatchAtofOnGeneratedDecimals)
{
    // Decimals like a modelling tool writes them, and ones near the edge of the fast path.
    std::mt19937 random(20240611);
    const char* signs[] = {"", "-", "+"};
    for (int i = 0; i < 200000; ++i)
    {
        std::string text = signs[random() % 3];
        // Up to 11 digits before the point and 19 after give as many as 30, more than a 64-bit
        // integer can hold. Both counts can be zero, so texts without a number, such as "-." or
        // "e7", are tested too.
        int whole = static_cast<int>(random() % 12);
        int fraction = static_cast<int>(random() % 20);
        for (int d = 0; d < whole; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        // Without fraction digits the point is still written half the time, which gives both "12"
        // and "12."
        if (fraction > 0 || random() % 2)
        {
            text += '.';
        }
        for (int d = 0; d < fraction; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 == 0)
        {
            text += random() % 2 ? "e" : "E";
            text += signs[random() % 3];
            // Exponents run from -59 to 59, past both ends of the float range, so results include
            // infinities and zeros.
            text += std::to_string(random() % 60);
        }
        CheckFloat(text);
        // The seed is fixed, so a failing text comes up again on the next run; stopping here keeps
        // one fault from printing thousands of messages.
        if (::testing::Test::HasFailure())
        {
            break;
        }
    }
}

TEST(ObjNumbersTest, FloatsIgnoreTheProcessLocale)
{
    // A locale with a decimal comma must not turn 1.5 into 1. Build one when the
    // machine has none installed but has the locale sources.
    TempDir dir;
    // A failed setlocale returns null and leaves the locale as it was.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    {
        std::string command =
            "localedef -i de_DE -f UTF-8 " + dir.path() + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
        {
            // LOCPATH makes glibc look for locales in the temporary directory, so the second
            // setlocale can find the one just built.
            setenv("LOCPATH", dir.path().c_str(), 1);
        }
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        {
            // GTEST_SKIP returns from the test, so the variable has to be cleared first or later
            // code would inherit a path into the temporary directory.
            unsetenv("LOCPATH");
            GTEST_SKIP() << "no locale with a decimal comma can be had";
        }
    }
    // With a decimal comma atof stops at the point and gives 1. If it gave 1.5, the checks below
    // would prove nothing about the locale.
    ASSERT_EQ(std::atof("1.5"), 1.0); // the trap itself
    EXPECT_EQ(ObjParseFloat("1.5"), 1.5f);
    // A long digit string and a huge exponent are tried as well, because a parser that passed only
    // such input on to atof would still get a plain 1.5 right.
    EXPECT_EQ(ObjParseFloat("12345678901234567890.5"), 12345678901234567890.5f);
    EXPECT_EQ(ObjParseFloat("1.5e40000"), INFINITY);
    // The locale belongs to the whole process, and the other tests take their expected values from
    // atof, which needs the decimal point back.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
}

TEST(ObjNumbersTest, IntsMatchAtoi)
{
    // Several values sit on either side of the 32-bit and 64-bit limits, where overflow handling
    // shows; others end early at a slash, a letter or a point.
    const char* inputs[] = {
        "0",
        "1",
        "-1",
        "+5",
        "12/34",
        "7//8",
        "/3",
        "",
        "-",
        "+",
        "+-1",
        "-+1",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967296",
        "4294967297",
        "99999999999",
        "999999999999999999",
        "9999999999999999999",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999999",
        "-99999999999999999999999",
        "\v7",
        "\f-8",
        "\v\v+9",
        "0x10",
        "00012",
        "0000000000000000000000000000042",
        "1e3",
        "1.9",
        "abc",
        "\xD9\xA1",
    };
    for (const char* text : inputs)
    {
        CheckInt(text);
    }
}

TEST(ObjNumbersTest, TheReaderReadsCoordinatesAsAtof)
{
    // The reader's in-line scanners, through a whole read: every x must be atof's.
    std::mt19937 random(7);
    std::vector<std::string> numbers = {
        "0.5", "-0.000001", "9.500000", "1234567.1234567", "12345678.5", "0.12345678", "-0x10",
        "1e5", "7.",        ".25",      "+3.25",           "1.5e",       "0.1x",       "00012.50"};
    for (int i = 0; i < 20000; ++i)
    {
        std::string text = random() % 2 ? "-" : "";
        // Keeps the first one to seven digits, or all of them if there are fewer: 4071234 cut to
        // three gives "407".
        text += std::to_string(random() % 10000000).substr(0, 1 + random() % 7);
        text += ".";
        text += std::to_string(random() % 10000000).substr(0, 1 + random() % 7);
        numbers.push_back(text);
    }
    std::string obj;
    for (const std::string& n : numbers)
    {
        obj += "v ";
        // Only x varies. A text such as "0.1x" must still yield a vertex, with the 0.1 that atof
        // reads from it.
        obj += n + " 0 0\n";
    }
    CObjReader reader;
    reader.LoadFromMemory(obj.data(), obj.size());
    // Vertices are matched to texts by position, so a dropped line would shift all later ones and
    // could send the loop past the end of the array.
    ASSERT_EQ(reader.m_pMesh->m_nVertices, static_cast<int>(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        float expected = static_cast<float>(std::atof(numbers[i].c_str()));
        // ASSERT rather than EXPECT ends the test at the first mismatch among some 20000 numbers.
        ASSERT_TRUE(SameFloat(numbers[i], expected, reader.m_pMesh->m_vertices[i].x));
    }
}
