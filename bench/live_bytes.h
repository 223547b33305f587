#pragma once
// The live heap bytes of the whole process, counted by the global operator new and delete that
// live_bytes.cpp replaces: a benchmark that links it reads how much its work holds (live) and
// the most it held at once since it last asked (peak). Sizes are malloc's usable sizes.

namespace benchheap {

// The bytes allocated and not yet freed.
long long LiveBytes();
// The most live bytes at any moment since the last StartPeak (or the start of the program).
long long PeakBytes();
// Starts the peak afresh at the bytes live now.
void StartPeak();

} // namespace benchheap
