// libFuzzer target: arbitrary bytes as an OBJ file, read through the reader's real path
// (a file on disk, Load, Detach) and walked as every consumer walks a head mesh.
// Any fault the walk sees aborts with its description; sanitizers report the rest.
#include "ConsumerWalk.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
std::string g_scratchPath;

void RemoveScratch()
{
    ::unlink(g_scratchPath.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One file per process, rewritten for every input; memory-backed where possible so
    // that the real file path costs little per execution.
    const char* dir = std::getenv("VELMORA_FUZZ_SCRATCH");
    if (!dir || !*dir)
    {
        dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    }
    if (!dir || !*dir)
    {
        dir = "/tmp";
    }
    g_scratchPath = std::string(dir) + "/velmora-fuzz-" + std::to_string(::getpid()) + ".obj";
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string fault = ReadAndWalk(data, size, g_scratchPath);
    if (!fault.empty())
    {
        std::fprintf(stderr, "velmora fuzz fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
