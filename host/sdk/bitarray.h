#pragma once
// A resizable array of bits.

#include <cstdint>
#include <vector>

class BitArray {
public:
    BitArray() = default;
    explicit BitArray(int n) { SetSize(n); }

    // A negative size throws std::invalid_argument. With save nonzero the bits that remain
    // keep their values (new bits are clear); otherwise every bit is clear afterwards.
    void SetSize(int n, int save = 0);
    int GetSize() const { return size_; }

    // An index outside 0..GetSize()-1 throws std::out_of_range.
    bool operator[](int i) const;
    void Set(int i);
    void Set(int i, bool value);
    void Clear(int i);
    void ClearAll();
    void SetAll();

    int NumberSet() const;
    // True when no bit is set.
    bool IsEmpty() const { return NumberSet() == 0; }

    bool operator==(const BitArray& b) const { return size_ == b.size_ && words_ == b.words_; }

private:
    void Check(int i) const;
    void ClearUnusedBits();

    int size_ = 0;
    std::vector<std::uint64_t> words_;
};
