#pragma once
// Bit arrays of scripts: `#{1, 3..5}`, indexed from 1; `count` is the number of bits, `numberSet`
// the number of set bits; `for i in bits` and `as array` give the numbers of the set bits.

#include <vector>

#include "maxscript/value.h"

namespace maxscript {

// The largest bit number a bit array takes (as for array indices).
constexpr int kMaxBitNumber = 1 << 24;

// A bit-array value holding bits (bit i is number i + 1).
Value MakeBitArray(std::vector<bool> bits);
// The bits of a bit-array value; null for any other value.
const std::vector<bool>* BitArrayBits(const Value& value);

} // namespace maxscript
