#include "refanim/NamePath.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace namepath {
namespace {

// A level's identity; name views the level's own string (or, for a lookup, the caller's).
struct Key {
    const Level* parent;
    std::wstring_view name;
    bool operator==(const Key& other) const { return parent == other.parent && name == other.name; }
};

struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
        const std::size_t h = std::hash<std::wstring_view>{}(key.name);
        const auto p = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(key.parent));
        return h ^ (p + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

using Table = std::unordered_map<Key, Level*, KeyHash>;

// Never destroyed: paths in static storage may let go of their levels after main returns.
Table& Levels() {
    static Table* table = new Table();
    return *table;
}

} // namespace

const Level* Intern(const Level* parent, const WStr& name) {
    Table& table = Levels();
    const auto found = table.find(Key{parent, name.str()});
    if (found != table.end()) {
        ++found->second->holders;
        return found->second;
    }
    auto* level = new Level{parent, name, parent ? parent->depth + 1 : 1, 1};
    try {
        table.emplace(Key{parent, level->name.str()}, level);
    } catch (...) {
        delete level;
        throw;
    }
    Hold(parent);
    return level;
}

void Release(const Level* level) noexcept {
    while (level && --level->holders == 0) {
        const Level* parent = level->parent;
        Levels().erase(Key{parent, level->name.str()});
        delete level;
        level = parent;
    }
}

std::size_t LevelCount() noexcept {
    return Levels().size();
}

} // namespace namepath

namespace {

// The chain that continues from base (held by the caller's result) with names; answers a held
// level. Nothing leaks when an intern throws.
NamePath Extend(NamePath base, const WStr* names, int n) {
    for (int i = 0; i < n; ++i)
        base = base.Plus(names ? names[i] : WStr());
    return base;
}

} // namespace

NamePath::NamePath(std::initializer_list<WStr> names) {
    Append(static_cast<int>(names.size()), names.begin());
}

const namepath::Level* NamePath::LevelAt(int i) const {
    const namepath::Level* level = tail_;
    for (int k = Count() - 1; k > i; --k)
        level = level->parent;
    return level;
}

const WStr& NamePath::operator[](int i) const {
    if (i < 0 || i >= Count()) throw host::OutOfRangeException();
    return LevelAt(i)->name;
}

NamePath NamePath::Parent() const {
    if (!tail_) return NamePath();
    namepath::Hold(tail_->parent);
    return NamePath(tail_->parent);
}

NamePath NamePath::Plus(const WStr& name) const {
    return NamePath(namepath::Intern(tail_, name));
}

int NamePath::Append(int n, const WStr* names, int) {
    const int at = Count();
    if (n > 0) *this = Extend(*this, names, n);
    return at;
}

void NamePath::Set(int i, const WStr& name) {
    if (i < 0 || i >= Count()) throw host::OutOfRangeException();
    if ((*this)[i] == name) return;
    std::vector<WStr> after;
    after.reserve(static_cast<std::size_t>(Count() - i));
    after.push_back(name);
    for (int k = i + 1; k < Count(); ++k)
        after.push_back((*this)[k]);
    NamePath base = *this;
    base.SetCount(i);
    *this = Extend(std::move(base), after.data(), static_cast<int>(after.size()));
}

int NamePath::Delete(int start, int n) {
    if (start < 0 || start > Count()) throw host::OutOfRangeException();
    const int end = std::min(Count(), start + std::max(n, 0));
    if (end == start) return Count();
    std::vector<WStr> after;
    for (int k = end; k < Count(); ++k)
        after.push_back((*this)[k]);
    NamePath base = *this;
    base.SetCount(start);
    *this = Extend(std::move(base), after.data(), static_cast<int>(after.size()));
    return Count();
}

void NamePath::SetCount(int n) {
    if (n < 0) n = 0;
    if (n > Count()) {
        Append(n - Count(), nullptr);
        return;
    }
    if (n == Count()) return;
    if (n == 0) {
        ZeroCount();
        return;
    }
    const namepath::Level* kept = LevelAt(n - 1);
    namepath::Hold(kept);
    *this = NamePath(kept);
}
