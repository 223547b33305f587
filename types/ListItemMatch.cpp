#include "types/ListItemMatch.h"

#include "core/sequencepair.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Lists longer than this (in pairs of positions) are paired by name only: the table of the
// ordered pairing would grow too large.
constexpr std::size_t kMaxOrderedCells = std::size_t{1} << 20;

} // namespace

ListItemMatch::ListItemMatch(std::vector<WStr> before, std::vector<WStr> now)
    : before_(std::move(before)), now_(std::move(now)) {
    Pair({}, {});
}

ListItemMatch::ListItemMatch(std::vector<WStr> before, std::vector<WStr> now,
                             const std::vector<std::uint64_t>& beforeValues,
                             const std::vector<std::uint64_t>& nowValues)
    : before_(std::move(before)), now_(std::move(now)) {
    Pair(beforeValues, nowValues);
}

void ListItemMatch::Pair(const std::vector<std::uint64_t>& beforeValues,
                         const std::vector<std::uint64_t>& nowValues) {
    const std::size_t n = before_.size();
    const std::size_t m = now_.size();
    paired_.assign(n, -1);
    std::vector<bool> taken(m, false);
    auto pair = [&](std::size_t i, std::size_t j) {
        paired_[i] = static_cast<int>(j);
        taken[j] = true;
    };

    // 1. The most names that keep their order, told apart by their values where known.
    if ((n + 1) * (m + 1) <= kMaxOrderedCells) {
        auto items = [](const std::vector<WStr>& names, const std::vector<std::uint64_t>& values) {
            std::vector<SequenceItem> list(names.size());
            for (std::size_t k = 0; k < names.size(); ++k) {
                list[k].name = names[k];
                if (values.size() == names.size()) list[k].values = values[k];
            }
            return list;
        };
        // Without values on both sides items of one name are told apart by their order alone.
        const bool valued = !before_.empty() && beforeValues.size() == n && nowValues.size() == m;
        std::vector<bool> sure;
        paired_ = PairInOrder(items(before_, beforeValues), items(now_, nowValues),
                              valued ? &sure : nullptr);
        alike_.assign(n, false);
        for (std::size_t i = 0; i < sure.size(); ++i)
            alike_[i] = !sure[i];
        // 2. Between two ordered pairs: items left over whose name is gone with new names, in
        // order (renamed items; an item of a name the file holds fewer of now is one of them).
        PairRenamed(before_, now_, paired_);
        for (int j : paired_)
            if (j >= 0) taken[static_cast<std::size_t>(j)] = true;
        // A renamed item that shared its name with another is known by its place alone.
        renamedAlike_.assign(n, false);
        for (std::size_t i = 0; i < n; ++i)
            if (paired_[i] >= 0 && !(now_[static_cast<std::size_t>(paired_[i])] == before_[i]))
                renamedAlike_[i] = std::count(before_.begin(), before_.end(), before_[i]) > 1;
    }

    // 3. Items left with the nearest free item of their name (moved items). An item of a name
    // others share, whose values are known, moved with its values: another of its name whose
    // values differ is not it (a new item of the name, the item itself gone).
    const bool valuesKnown = beforeValues.size() == n && nowValues.size() == m;
    auto shared = [&](std::size_t i) {
        return std::count(before_.begin(), before_.end(), before_[i]) > 1 ||
               std::count(now_.begin(), now_.end(), before_[i]) > 1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (paired_[i] >= 0) continue;
        const bool byValues = valuesKnown && shared(i);
        int best = -1;
        for (std::size_t j = 0; j < m; ++j) {
            if (taken[j] || !(now_[j] == before_[i])) continue;
            if (byValues && (beforeValues[i] == 0 || beforeValues[i] != nowValues[j])) continue;
            const long distance = std::labs(static_cast<long>(j) - static_cast<long>(i));
            if (best < 0 || distance < std::labs(static_cast<long>(best) - static_cast<long>(i)))
                best = static_cast<int>(j);
        }
        if (best >= 0) pair(i, static_cast<std::size_t>(best));
    }
}

bool ListItemMatch::Knows(const WStr& name, int index) const {
    return index >= 0 && index < static_cast<int>(before_.size()) &&
           before_[static_cast<std::size_t>(index)] == name;
}

bool ListItemMatch::RenamedAlike(const WStr& name, int index) const {
    return Knows(name, index) && index < static_cast<int>(renamedAlike_.size()) &&
           renamedAlike_[static_cast<std::size_t>(index)];
}

bool ListItemMatch::Alike(const WStr& name, int index) const {
    return Knows(name, index) && index < static_cast<int>(alike_.size()) &&
           alike_[static_cast<std::size_t>(index)];
}

int ListItemMatch::Find(const WStr& name, int index) const {
    if (Alike(name, index)) return -1;
    if (Knows(name, index)) return paired_[static_cast<std::size_t>(index)];
    const int m = static_cast<int>(now_.size());
    if (index >= 0 && index < m && now_[static_cast<std::size_t>(index)] == name) return index;
    // Any index (a damaged shot's too): distances in a wider type.
    auto distance = [index](int j) { return std::llabs(static_cast<long long>(j) - index); };
    int best = -1;
    for (int j = 0; j < m; ++j) {
        if (!(now_[static_cast<std::size_t>(j)] == name)) continue;
        if (best < 0 || distance(j) < distance(best)) best = j;
    }
    return best;
}

int ListItemMatch::FindNextAfter(int index) const {
    const int n = static_cast<int>(paired_.size());
    for (int b = index < 0 ? 0 : (index < n ? index + 1 : n); b < n; ++b)
        if (paired_[static_cast<std::size_t>(b)] >= 0) return paired_[static_cast<std::size_t>(b)];
    return -1;
}
