/*
 * Switches the whole process to a locale with a decimal comma while an object lives. The
 * constructor tries an installed German locale, then one it builds itself, then whatever the
 * system lists, and keeps the first that works. The destructor puts the earlier locale back and
 * clears up. If all fail, the name stays empty.
 */
#include "Locales.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
bool HasDecimalComma()
{
    const std::lconv* conventions = std::localeconv();
    return conventions && conventions->decimal_point &&
           std::string(conventions->decimal_point) == ",";
}

// A locale that can be set but has no decimal comma stays in force after false is returned, so the
// constructor must restore the old one when every try fails.
bool Try(const std::string& name)
{
    return std::setlocale(LC_ALL, name.c_str()) && HasDecimalComma();
}
} // namespace

CDecimalCommaLocale::CDecimalCommaLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because later setlocale calls may overwrite the string returned.
    m_previous = current ? current : "C";
    if (Try("de_DE.UTF-8"))
    {
        m_name = "de_DE.UTF-8";
        return;
    }
    // Built from the locale sources into a folder of our own, found through LOCPATH.
    char pattern[] = "/tmp/velmora-locale-XXXXXX";
    if (::mkdtemp(pattern))
    {
        m_folder = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + m_folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
        {
            ::setenv("LOCPATH", m_folder.c_str(), 1);
            m_bSetLocPath = true;
            if (Try("de_DE.UTF-8"))
            {
                m_name = "de_DE.UTF-8";
                return;
            }
            ::unsetenv("LOCPATH");
            // Cleared along with the variable, so the destructor doesn't unset LOCPATH again.
            m_bSetLocPath = false;
        }
    }
    // Any installed locale that writes a decimal comma.
    if (FILE* list = ::popen("locale -a 2>/dev/null", "r"))
    {
        char line[256];
        while (m_name.empty() && std::fgets(line, sizeof(line), list))
        {
            std::string name(line);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            {
                name.pop_back();
            }
            if (!name.empty() && Try(name))
            {
                m_name = name;
            }
        }
        ::pclose(list);
    }
    if (m_name.empty())
    {
        std::setlocale(LC_ALL, m_previous.c_str());
    }
}

CDecimalCommaLocale::~CDecimalCommaLocale()
{
    std::setlocale(LC_ALL, m_previous.c_str());
    if (m_bSetLocPath)
    {
        ::unsetenv("LOCPATH");
    }
    if (!m_folder.empty())
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}
