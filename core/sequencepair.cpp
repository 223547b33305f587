#include "core/sequencepair.h"

#include <algorithm>
#include <cstring>

std::vector<int> PairInOrder(const std::vector<SequenceItem>& before,
                             const std::vector<SequenceItem>& now, std::vector<bool>* sure) {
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
    if (!sure) return paired;

    // pre(i, j): the best score of the items before up to i and now up to j. An item's pairing
    // is sure when no best pairing of the whole gives it another partner of its name, or none
    // while another item of its name takes its partner.
    std::vector<long long> firstBest((n + 1) * (m + 1), 0);
    auto pre = [&](std::size_t i, std::size_t j) -> long long& {
        return firstBest[i * (m + 1) + j];
    };
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            long long b = std::max(pre(i - 1, j), pre(i, j - 1));
            const long long s = score(i - 1, j - 1);
            if (s >= 0) b = std::max(b, s + pre(i - 1, j - 1));
            pre(i, j) = b;
        }
    const long long total = at(0, 0);
    // Whether a best pairing pairs item i with item j now.
    auto pairs = [&](std::size_t i, std::size_t j) {
        const long long s = score(i, j);
        return s >= 0 && pre(i, j) + s + at(i + 1, j + 1) == total;
    };
    std::vector<int> takenBy(m, -1);
    for (std::size_t i = 0; i < n; ++i)
        if (paired[i] >= 0) takenBy[static_cast<std::size_t>(paired[i])] = static_cast<int>(i);
    sure->assign(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        // Another partner now, of its name. An item left without one that a best pairing
        // could give one is moved (found by its name later) unless another item of its name
        // took that one.
        for (std::size_t j = 0; j < m && (*sure)[i]; ++j)
            if (static_cast<int>(j) != paired[i] && pairs(i, j) &&
                (paired[i] >= 0 || takenBy[j] >= 0))
                (*sure)[i] = false;
        if (!(*sure)[i] || paired[i] < 0) continue;
        // No partner, while another item of its name before takes its partner: which of the two
        // is gone, nothing tells.
        bool alone = false;
        for (std::size_t j = 0; j <= m && !alone; ++j)
            alone = pre(i, j) + at(i + 1, j) == total;
        const auto partner = static_cast<std::size_t>(paired[i]);
        for (std::size_t k = 0; k < n && alone && (*sure)[i]; ++k)
            if (k != i && pairs(k, partner)) (*sure)[i] = false;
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
