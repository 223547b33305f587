#include "types/OrderedItemMatch.h"

#include <algorithm>
#include <cstddef>

namespace {

// Lists longer than this (in pairs of positions) pair nothing for certain: the tables would grow
// too large.
constexpr std::size_t kMaxCells = std::size_t{1} << 20;

} // namespace

OrderedItemMatch MatchInOrder(const std::vector<WStr>& before, const std::vector<WStr>& now,
                              const std::function<bool(int, int)>& agree) {
    const std::size_t n = before.size();
    const std::size_t m = now.size();
    OrderedItemMatch match{std::vector<int>(n, -1), std::vector<bool>(n, false)};
    if ((n + 1) * (m + 1) > kMaxCells) return match;
    // A pair counts more than all agreements together: the most pairs first.
    const long pairWeight = static_cast<long>(std::min(n, m)) + 1;
    std::vector<long> weight(n * m, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j)
            if (before[i] == now[j])
                weight[i * m + j] =
                    pairWeight + (agree(static_cast<int>(i), static_cast<int>(j)) ? 1 : 0);
    auto w = [&](std::size_t i, std::size_t j) { return weight[i * m + j]; };
    // head(i, j): the best of before[0, i) with now[0, j); tail(i, j): of before[i, n) with
    // now[j, m).
    std::vector<long> heads((n + 1) * (m + 1), 0);
    std::vector<long> tails((n + 1) * (m + 1), 0);
    auto head = [&](std::size_t i, std::size_t j) -> long& { return heads[i * (m + 1) + j]; };
    auto tail = [&](std::size_t i, std::size_t j) -> long& { return tails[i * (m + 1) + j]; };
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            long best = std::max(head(i - 1, j), head(i, j - 1));
            if (w(i - 1, j - 1) > 0) best = std::max(best, head(i - 1, j - 1) + w(i - 1, j - 1));
            head(i, j) = best;
        }
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            long best = std::max(tail(i + 1, j), tail(i, j + 1));
            if (w(i, j) > 0) best = std::max(best, tail(i + 1, j + 1) + w(i, j));
            tail(i, j) = best;
        }
    const long total = tail(0, 0);
    // The pairing: from the front, an item pairs with the earliest item now that keeps the best.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (w(i, j) > 0 && w(i, j) + tail(i + 1, j + 1) == tail(i, j)) {
            match.paired[i] = static_cast<int>(j);
            ++i;
            ++j;
        } else if (tail(i, j + 1) == tail(i, j)) {
            ++j;
        } else {
            ++i;
        }
    }
    // Certain: no best pairing gives the item another partner, nor leaves it alone (or pairs it
    // when it is alone).
    for (std::size_t i = 0; i < n; ++i) {
        const int mine = match.paired[i];
        bool other = false;
        for (std::size_t j = 0; j < m && !other; ++j)
            if (static_cast<int>(j) != mine && w(i, j) > 0)
                other = head(i, j) + w(i, j) + tail(i + 1, j + 1) == total;
        if (mine >= 0)
            for (std::size_t j = 0; j <= m && !other; ++j)
                other = head(i, j) + tail(i + 1, j) == total;
        match.certain[i] = !other;
    }
    return match;
}
