// How the heap treats the memory that the software renderer takes and frees at every
// frame of a large head. Called once, first thing in main, by the program and by the
// render benchmark, so that the benchmark times the frames the program draws.
#pragma once

void KeepHeapForFrames();
