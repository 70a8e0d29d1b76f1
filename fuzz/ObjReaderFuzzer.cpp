// libFuzzer target: arbitrary bytes as an OBJ file, read as a head and walked as every
// consumer walks a head mesh. The input's hash chooses how, so that a finding replays
// alike: one input in kFileShare goes through the reader's real path (a file on disk read
// by Load) and is read once more in pieces and compared; one in kTwiceShare is read from
// memory whole and in pieces and compared; the others are read from memory once, which
// costs the least, and their mesh walked unless it was walked before. Any fault the walk sees
// aborts with its description; sanitizers report the rest.
#include "ConsumerWalk.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The file path costs several reads (system calls, the file buffer's fresh pages) and its
// own code is the same for any input under libFuzzer's length limit.
constexpr uint64_t kFileShare = 256;
constexpr uint64_t kTwiceShare = 16;
std::string g_scratchPath;
CWalkedMeshes g_walked;

void RemoveScratch()
{
    ::unlink(g_scratchPath.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One file per process, rewritten for every input read through a file; memory-backed
    // where possible.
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
    const uint64_t choice = InputHash(data, size) >> 32;
    std::string fault = choice % kFileShare == 0    ? ReadAndWalk(data, size, g_scratchPath)
                        : choice % kTwiceShare == 1 ? ReadAndWalk(data, size, std::string())
                                                    : ReadOnceAndWalk(data, size, &g_walked);
    if (!fault.empty())
    {
        std::fprintf(stderr, "velmora fuzz fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
