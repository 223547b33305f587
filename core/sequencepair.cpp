#include "core/sequencepair.h"

#include <algorithm>
#include <cstring>

std::vector<int> PairInOrder(const std::vector<SequenceItem>& before,
                             const std::vector<SequenceItem>& now) {
    const std::size_t n = before.size();
    const std::size_t m = now.size();
    // A pair of names outweighs every agreement of values together: the values only choose
    // among pairings with the most names.
    const long long namePair = static_cast<long long>(std::min(n, m)) + 1;
    auto score = [&](std::size_t i, std::size_t j) -> long long {
        if (!(before[i].name == now[j].name)) return -1;
        const bool agree = before[i].values != 0 && before[i].values == now[j].values;
        return namePair + (agree ? 1 : 0);
    };
    // best[i * (m + 1) + j]: the best score of the items before from i and now from j.
    std::vector<long long> best((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> long long& { return best[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            long long b = std::max(at(i + 1, j), at(i, j + 1));
            const long long s = score(i, j);
            if (s >= 0) b = std::max(b, s + at(i + 1, j + 1));
            at(i, j) = b;
        }
    std::vector<int> paired(n, -1);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        const long long s = score(i, j);
        if (s >= 0 && s + at(i + 1, j + 1) == at(i, j)) {
            paired[i] = static_cast<int>(j);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return paired;
}

std::uint64_t MixValues(std::uint64_t digest, std::uint64_t value) {
    // FNV-1a over the value's bytes.
    std::uint64_t h = digest ? digest : 14695981039346656037ull;
    for (int k = 0; k < 8; ++k) {
        h ^= (value >> (8 * k)) & 0xff;
        h *= 1099511628211ull;
    }
    return h ? h : 1;
}

std::uint64_t FloatBits(float value) {
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
