#pragma once
// A digest of what an animatable holds: its class and the values of its parameter blocks at
// time 0. Two items of one name (two Bends, two list items) that a file holds are told apart by
// the digests taken when the file was loaded (core/sequencepair.h).

#include <cstdint>

#include "sdk/animatable.h"

// Never 0; null gives the digest of nothing.
std::uint64_t ValuesDigest(Animatable* a);
