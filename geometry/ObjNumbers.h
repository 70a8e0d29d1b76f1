// Number conversion for the OBJ reader: exactly the results of atof (narrowed to float)
// and atoi in the "C" locale, whatever locale the process runs in (a desktop program's
// locale may use a decimal comma; OBJ files never do). Plain decimals take a fast path;
// everything else (hexadecimal, inf, nan, long mantissas, large exponents, leading
// vertical tab or form feed) goes to the C library.
#pragma once

// text is null-terminated. *pbNumber, if given, tells whether any character was taken
// as part of a number (false for "abc", "", "-", "."; the result is then 0).
float ObjParseFloat(const char* text, bool* pbNumber = nullptr);
int ObjParseInt(const char* text, bool* pbNumber = nullptr);

// The same, also returning where the conversion stopped (text itself when nothing was
// taken).
float ObjScanFloat(const char* text, const char** pEnd);
int ObjScanInt(const char* text, const char** pEnd);
