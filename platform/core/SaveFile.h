// AfxSaveFile: writes a whole file so that a failure leaves what was there. The bytes go
// into a new file beside it, which is flushed to the disk and then renamed over the old
// one; a name that is a symbolic link replaces the file the link points to, and the new
// file keeps the old one's permissions. A file without any write permission is not
// replaced (EACCES), not even by root.
#pragma once

#include "StdioFile.h"

#include <string>

// FALSE on failure, with *error (if given) naming path and the system's reason.
BOOL AfxSaveFile(LPCTSTR path, const std::string& bytes, CFileException* error = nullptr);
