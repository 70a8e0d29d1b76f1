// Number conversion for the OBJ reader: exactly the results of atof (narrowed to float)
// and atoi in the "C" locale, whatever locale the process runs in (a desktop program's
// locale may use a decimal comma; OBJ files never do).
//
// The fast functions read plain decimals and need no terminating null: they stop at the
// first byte that cannot continue the number. They return false, leaving the value to
// the exact functions, for anything else (hexadecimal, inf, nan, no digit at all, more
// than 19 significant digits, an exponent beyond 10^+-22, leading white space).
#pragma once

bool ObjFastFloat(const char* text, const char** pEnd, float* pValue);
bool ObjFastInt(const char* text, const char** pEnd, int* pValue);

// text is null-terminated. *pbNumber, if given, tells whether any character was taken
// as part of a number (false for "abc", "", "-", "."; the result is then 0).
float ObjParseFloat(const char* text, bool* pbNumber = nullptr);
int ObjParseInt(const char* text, bool* pbNumber = nullptr);

// The same, also returning where the conversion stopped (text itself when nothing was
// taken).
float ObjScanFloat(const char* text, const char** pEnd);
int ObjScanInt(const char* text, const char** pEnd);
