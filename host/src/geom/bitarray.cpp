#include "sdk/bitarray.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace {
constexpr int kWordBits = 64;
std::uint64_t Mask(int i) {
    return std::uint64_t{1} << (i % kWordBits);
}
} // namespace

void BitArray::SetSize(int n, int save) {
    if (n < 0)
        throw std::invalid_argument("BitArray size must not be negative: " + std::to_string(n));
    if (!save) words_.clear();
    words_.resize((static_cast<std::size_t>(n) + kWordBits - 1) / kWordBits, 0);
    size_ = n;
    ClearUnusedBits();
}

void BitArray::Check(int i) const {
    if (i < 0 || i >= size_)
        throw std::out_of_range("BitArray index " + std::to_string(i) + " outside 0.." +
                                std::to_string(size_ - 1));
}

// Bits past the size stay clear, so that growing with save shows them clear and counting and
// comparing can work on whole words.
void BitArray::ClearUnusedBits() {
    if (size_ % kWordBits != 0) words_.back() &= Mask(size_) - 1;
}

bool BitArray::operator[](int i) const {
    Check(i);
    return (words_[i / kWordBits] & Mask(i)) != 0;
}

void BitArray::Set(int i) {
    Check(i);
    words_[i / kWordBits] |= Mask(i);
}

void BitArray::Set(int i, bool value) {
    if (value)
        Set(i);
    else
        Clear(i);
}

void BitArray::Clear(int i) {
    Check(i);
    words_[i / kWordBits] &= ~Mask(i);
}

void BitArray::ClearAll() {
    for (auto& w : words_)
        w = 0;
}

void BitArray::SetAll() {
    for (auto& w : words_)
        w = ~std::uint64_t{0};
    ClearUnusedBits();
}

int BitArray::NumberSet() const {
    int n = 0;
    for (auto w : words_)
        n += std::popcount(w);
    return n;
}
