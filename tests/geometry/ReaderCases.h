// The reader's cases as one table: the bytes of a file, the mesh they must give and the
// problems they must report, one row per behaviour, from the plain shapes of the format
// to hostile files. The geometry suite reads every row from memory, in one-byte reads,
// through the token tables of CountLine and ParseLine and from disk; the reliability
// suite reads it from disk as the program reads a head, walks the mesh as every consumer
// walks it, and runs velmora-inspect on it.
#pragma once

#include <string>
#include <vector>

class CObjReader;

struct ReaderCase
{
    const char* name;
    std::string obj;
    std::string mesh;                  // DumpMesh of the result
    std::vector<std::string> problems; // "line: message" of every problem, in order
};

std::vector<ReaderCase> ReaderCases();

// The reader's problems as the table writes them.
std::vector<std::string> Problems(const CObjReader& reader);

std::string Repeat(const std::string& text, int count);

// The triangle most rows build on, and its dump.
extern const std::string kTriangle;
extern const std::string kTriangleDump;
