#include "FrameHeap.h"

#include <malloc.h>

void KeepHeapForFrames()
{
    // Mesa's software renderer takes tens of megabytes in small blocks for each frame of a
    // large head and frees them when the frame is done. By default the heap gives memory
    // at its top back to the kernel once a little lies free there, so every frame faulted
    // the same pages in again: about a third of the time of the first frame of a million
    // quads, and as much of every later one. Now up to 128 MB may lie free before any goes
    // back, and the heap grows 16 MB at a time. Setting these ends glibc's sliding limit
    // for blocks taken straight from the kernel, so it is fixed where it would end, 32 MB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}
