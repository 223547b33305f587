#include "core/sequencepair.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

std::vector<int> PairNamesInOrder(const std::vector<WStr>& before, const std::vector<WStr>& now,
                                  const std::function<bool(int, int)>& agree,
                                  const PairingRules& rules, std::vector<bool>* sure) {
    const std::size_t n = before.size();
    const std::size_t m = now.size();
    std::vector<int> paired(n, -1);
    if (rules.maxCells != 0 && (n + 1) * (m + 1) > rules.maxCells) {
        if (sure) sure->assign(n, false);
        return paired;
    }
    // A pair of names outweighs every agreement of values together: the values only choose
    // among pairings with the most names; values first, an agreement outweighs every pair of
    // names without one. 0: the names differ.
    const long long most = static_cast<long long>(std::min(n, m)) + 1;
    const bool onlyNames = rules.valuesFirst && rules.onlyNamesNext;
    const long long namePair = rules.valuesFirst ? 1 : most;
    const long long onlyName = onlyNames ? most : 0;
    const long long agreement = onlyNames ? most * most : rules.valuesFirst ? most : 1;
    std::unordered_map<std::wstring, std::pair<int, int>> counts;
    if (onlyNames) {
        for (const WStr& name : before)
            ++counts[name.data()].first;
        for (const WStr& name : now)
            ++counts[name.data()].second;
    }
    auto heldOnce = [&](const WStr& name) {
        const auto c = counts.find(name.data());
        return c != counts.end() && c->second.first == 1 && c->second.second == 1;
    };
    std::vector<long long> weights(n * m, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j)
            if (before[i] == now[j])
                weights[i * m + j] =
                    namePair + (agree(static_cast<int>(i), static_cast<int>(j)) ? agreement : 0) +
                    (onlyNames && heldOnce(before[i]) ? onlyName : 0);
    auto w = [&](std::size_t i, std::size_t j) { return weights[i * m + j]; };
    // tail(i, j): the best of before from i with now from j.
    std::vector<long long> tails((n + 1) * (m + 1), 0);
    auto tail = [&](std::size_t i, std::size_t j) -> long long& { return tails[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            long long b = std::max(tail(i + 1, j), tail(i, j + 1));
            if (w(i, j) > 0) b = std::max(b, w(i, j) + tail(i + 1, j + 1));
            tail(i, j) = b;
        }
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (w(i, j) > 0 && w(i, j) + tail(i + 1, j + 1) == tail(i, j)) {
            paired[i] = static_cast<int>(j);
            ++i;
            ++j;
        } else if (rules.passOverNowOnTie ? tail(i, j + 1) == tail(i, j)
                                          : tail(i + 1, j) < tail(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
    if (!sure) return paired;

    // head(i, j): the best of before up to i with now up to j.
    std::vector<long long> heads((n + 1) * (m + 1), 0);
    auto head = [&](std::size_t i, std::size_t j) -> long long& { return heads[i * (m + 1) + j]; };
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            long long b = std::max(head(i - 1, j), head(i, j - 1));
            if (w(i - 1, j - 1) > 0) b = std::max(b, head(i - 1, j - 1) + w(i - 1, j - 1));
            head(i, j) = b;
        }
    const long long total = tail(0, 0);
    // Whether a best pairing pairs item i with item j now.
    auto pairs = [&](std::size_t i, std::size_t j) {
        return w(i, j) > 0 && head(i, j) + w(i, j) + tail(i + 1, j + 1) == total;
    };
    // Whether a best pairing leaves item i without a partner.
    auto alone = [&](std::size_t i) {
        for (std::size_t j = 0; j <= m; ++j)
            if (head(i, j) + tail(i + 1, j) == total) return true;
        return false;
    };
    std::vector<int> takenBy(m, -1);
    for (std::size_t i = 0; i < n; ++i)
        if (paired[i] >= 0) takenBy[static_cast<std::size_t>(paired[i])] = static_cast<int>(i);
    sure->assign(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        const int mine = paired[i];
        // Another partner now, of its name. Under the lenient rule an item left without one
        // that a best pairing could give an untaken one is moved (found by its name later).
        bool other = false;
        for (std::size_t j = 0; j < m && !other; ++j)
            other = static_cast<int>(j) != mine && pairs(i, j) &&
                    (rules.everyBestAlike || mine >= 0 || takenBy[j] >= 0);
        // No partner: under the lenient rule only while another item of its name before takes
        // its partner, for then which of the two is gone, nothing tells.
        if (!other && mine >= 0 && alone(i)) {
            other = rules.everyBestAlike;
            const auto partner = static_cast<std::size_t>(mine);
            for (std::size_t k = 0; k < n && !other; ++k)
                other = k != i && pairs(k, partner);
        }
        (*sure)[i] = !other;
    }
    return paired;
}

std::vector<int> PairInOrder(const std::vector<SequenceItem>& before,
                             const std::vector<SequenceItem>& now, std::vector<bool>* sure) {
    std::vector<WStr> beforeNames;
    std::vector<WStr> nowNames;
    beforeNames.reserve(before.size());
    nowNames.reserve(now.size());
    for (const SequenceItem& item : before)
        beforeNames.push_back(item.name);
    for (const SequenceItem& item : now)
        nowNames.push_back(item.name);
    const auto agree = [&](int i, int j) {
        const std::uint64_t values = before[static_cast<std::size_t>(i)].values;
        return values != 0 && values == now[static_cast<std::size_t>(j)].values;
    };
    PairingRules rules;
    rules.valuesFirst = true;
    rules.onlyNamesNext = true;
    return PairNamesInOrder(beforeNames, nowNames, agree, rules, sure);
}

void PairRenamed(const std::vector<WStr>& before, const std::vector<WStr>& now,
                 std::vector<int>& paired) {
    const std::size_t n = before.size();
    const std::size_t m = now.size();
    std::vector<bool> taken(m, false);
    std::vector<std::pair<std::size_t, std::size_t>> ordered;
    for (std::size_t i = 0; i < n; ++i)
        if (paired[i] >= 0) {
            taken[static_cast<std::size_t>(paired[i])] = true;
            ordered.emplace_back(i, static_cast<std::size_t>(paired[i]));
        }
    std::unordered_set<std::wstring> namesBefore;
    for (const WStr& name : before)
        namesBefore.insert(name.data());
    // Per name now, how many items of it no pair took: an item of that name before may be one of
    // them, moved.
    std::unordered_map<std::wstring, int> freeNow;
    for (std::size_t j = 0; j < m; ++j)
        if (!taken[j]) ++freeNow[now[j].data()];
    auto gone = [&](std::size_t i) {
        const auto f = freeNow.find(before[i].data());
        return paired[i] < 0 && (f == freeNow.end() || f->second == 0);
    };
    auto fresh = [&](std::size_t j) { return !taken[j] && !namesBefore.count(now[j].data()); };
    auto pair = [&](std::size_t i, std::size_t j) {
        paired[i] = static_cast<int>(j);
        taken[j] = true;
    };
    const bool anchored = !ordered.empty();
    ordered.emplace_back(n, m);
    std::size_t fromBefore = 0;
    std::size_t fromNow = 0;
    bool first = true;
    for (const auto& [endBefore, endNow] : ordered) {
        if (anchored && first) {
            std::size_t j = endNow;
            for (std::size_t i = endBefore; i-- > 0;) {
                if (!gone(i)) continue;
                while (j > 0 && !fresh(j - 1))
                    --j;
                if (j == 0) break;
                pair(i, --j);
            }
        } else {
            std::size_t j = fromNow;
            for (std::size_t i = fromBefore; i < endBefore; ++i) {
                if (!gone(i)) continue;
                while (j < endNow && !fresh(j))
                    ++j;
                if (j == endNow) break;
                pair(i, j);
            }
        }
        fromBefore = endBefore + 1;
        fromNow = endNow + 1;
        first = false;
    }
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
