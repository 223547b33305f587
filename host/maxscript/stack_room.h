#pragma once
// How much room the current thread's stack has left. The evaluator recurses on the C++ stack,
// and the frames of one script call differ a lot in size (and grow under the sanitizers), so
// counting calls alone cannot keep a deep script from overflowing it.

namespace maxscript::detail {

// Whether the stack below the caller is nearly used up: less than a quarter of the thread's
// stack, or 1 MiB, whichever is smaller, is left for the host code a script calls. Answers
// false when the system does not tell where the stack ends.
bool StackNearlyFull();

} // namespace maxscript::detail
