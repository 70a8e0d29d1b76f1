// ReadProblemsText: one line that tells what a read skipped, truncated or replaced, for
// the status bar after a file was read as a head or a blend shape.
//
//   CString text = ReadProblemsText(path, reader);   // empty when the read was clean
//
// It names the file (without its folder; bNamed false leaves the name out, for a text that
// has named it already), says how many problems there were and gives the first with its
// line; a read that failed part way gives the reader's error first.
#pragma once

#include "String.h"

class CMesh;
class CMeshReader;

CString ReadProblemsText(const CString& path, const CMeshReader& reader, bool bNamed = true);
// What the status bar says after a head was read from path: that it has no faces, then
// its read problems; empty for a clean read of a head with faces (the caller shows the
// idle text then).
CString HeadReadText(const CString& path, const CMeshReader& reader, const CMesh& head);
// The file's name without its folder, in quotes: how the status bar names a file.
CString QuotedFileName(const CString& path);
