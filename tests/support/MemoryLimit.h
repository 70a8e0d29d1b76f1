// Running out of memory on purpose: the address space a test may still take, and files
// whose mesh is larger than that.
//
//   CMemoryLimit limit(kMemoryMargin);   // until limit goes out of scope
//
// The limit is RLIMIT_AS set to the address space the process already has plus the
// margin. It is relative because AddressSanitizer reserves terabytes of shadow memory at
// start: what it reserved is counted already, and what the test allocates beyond the
// margin fails. Under AddressSanitizer a failed malloc returns null only with
// allocator_may_return_null=1, which the suites that use this set (operator new aborts
// whatever the option, so the code under test must ask malloc or new (std::nothrow)).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/resource.h>

// What the memory tests leave a process: far less than the files below need, far more
// than the test itself and its libraries take meanwhile.
constexpr size_t kMemoryMargin = 128u << 20;

class CMemoryLimit
{
public:
    explicit CMemoryLimit(size_t margin);
    ~CMemoryLimit();
    CMemoryLimit(const CMemoryLimit&) = delete;
    CMemoryLimit& operator=(const CMemoryLimit&) = delete;

    // Whether the limit is in force (setrlimit succeeded).
    bool IsSet() const { return m_bSet; }

private:
    struct rlimit m_old;
    bool m_bSet = false;
};

// Runs work in a forked child under a CMemoryLimit of margin and gives back the text work
// returned: "no limit" when the limit could not be set, and "the child ended with signal
// N" or "the child failed" when it did not end by handing its text over. For what must run
// out of memory where the sanitizers' own reservations do not count, and where the
// parent must go on with its memory intact.
//
//   EXPECT_EQ(RunUnderMemoryLimit(64u << 20, [&] { return Read(file) ? "read" : "no"; }), "no");
std::string RunUnderMemoryLimit(size_t margin, const std::function<std::string()>& work);

// The address space of this process, in bytes.
size_t AddressSpaceBytes();
// Writes count copies of line to path, fast.
void WriteRepeatedLines(const std::string& path, const std::string& head, const std::string& line,
                        size_t count);
