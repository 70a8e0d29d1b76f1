// A locale whose decimal point is a comma, for tests that must not depend on the one the
// process runs in: a desktop program runs in its user's locale (Qt sets it from the
// environment), and in German 1.5 is written 1,5.
#pragma once

#include <string>

// While it lives, LC_ALL is de_DE.UTF-8 (built with localedef into a folder of its own
// when the system has not generated it; scripts/lib.sh installs the locale sources), or
// else any installed locale with a decimal comma; afterwards the locale before it.
class CDecimalCommaLocale
{
public:
    CDecimalCommaLocale();
    ~CDecimalCommaLocale();
    CDecimalCommaLocale(const CDecimalCommaLocale&) = delete;
    CDecimalCommaLocale& operator=(const CDecimalCommaLocale&) = delete;

    // The locale set, or empty when none with a decimal comma could be had.
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::string m_previous;
    std::string m_folder;
    bool m_bSetLocPath = false;
};
