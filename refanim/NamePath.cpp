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

// Every level by (parent, name), and the first levels' sibling list (the parent of the first
// levels is no level). Children lists are searched first; the table answers for levels with
// more children than a search looks at.
struct Table {
    std::unordered_map<Key, Level*, KeyHash> levels;
    Level roots{nullptr, WStr(), 0, 1};
};

// How many children a search looks at before it asks the table.
constexpr int kSearched = 8;

// Never destroyed: paths in static storage may let go of their levels after main returns.
Table& TheTable() {
    static Table* table = new Table();
    return *table;
}

void Unlink(const Level* level, const Level& parent) {
    if (level->previousSibling)
        level->previousSibling->nextSibling = level->nextSibling;
    else
        parent.firstChild = level->nextSibling;
    if (level->nextSibling) level->nextSibling->previousSibling = level->previousSibling;
    level->nextSibling = level->previousSibling = nullptr;
}

void LinkFirst(const Level* level, const Level& parent) {
    level->nextSibling = parent.firstChild;
    if (parent.firstChild) parent.firstChild->previousSibling = level;
    parent.firstChild = level;
}

} // namespace

const Level* Intern(const Level* parent, const WStr& name) {
    Table& table = TheTable();
    const Level& owner = parent ? *parent : table.roots;
    const Level* found = nullptr;
    int searched = 0;
    for (const Level* c = owner.firstChild; c && searched < kSearched; c = c->nextSibling) {
        ++searched;
        if (c->name.str() == name.str()) {
            found = c;
            break;
        }
    }
    if (!found && owner.childCount > kSearched) {
        const auto at = table.levels.find(Key{parent, name.str()});
        if (at != table.levels.end()) found = at->second;
    }
    if (found) {
        if (found != owner.firstChild) {
            Unlink(found, owner);
            LinkFirst(found, owner);
        }
        ++found->holders;
        return found;
    }
    auto* level = new Level{parent, name, parent ? parent->depth + 1 : 1, 1};
    try {
        table.levels.emplace(Key{parent, level->name.str()}, level);
    } catch (...) {
        delete level;
        throw;
    }
    LinkFirst(level, owner);
    ++owner.childCount;
    Hold(parent);
    return level;
}

void Release(const Level* level) noexcept {
    while (level && --level->holders == 0) {
        Table& table = TheTable();
        const Level* parent = level->parent;
        const Level& owner = parent ? *parent : table.roots;
        Unlink(level, owner);
        --owner.childCount;
        table.levels.erase(Key{parent, level->name.str()});
        delete level;
        level = parent;
    }
}

std::size_t LevelCount() noexcept {
    return TheTable().levels.size();
}

} // namespace namepath

namespace {

// tail (one holder taken over) continued with names (empty names when null); answers the
// held last level. Nothing leaks when an intern throws.
const namepath::Level* Extend(const namepath::Level* tail, const WStr* names, int n) {
    static const WStr kEmpty;
    for (int i = 0; i < n; ++i) {
        const namepath::Level* next = nullptr;
        try {
            next = namepath::Intern(tail, names ? names[i] : kEmpty);
        } catch (...) {
            namepath::Release(tail);
            throw;
        }
        namepath::Release(tail);
        tail = next;
    }
    return tail;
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
    if (n <= 0) return at;
    // names may be this path's own: the old chain stays held until the new one is complete.
    namepath::Hold(tail_);
    *this = NamePath(Extend(tail_, names, n));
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
    const namepath::Level* base = i > 0 ? LevelAt(i - 1) : nullptr;
    namepath::Hold(base);
    *this = NamePath(Extend(base, after.data(), static_cast<int>(after.size())));
}

int NamePath::Delete(int start, int n) {
    if (start < 0 || start > Count()) throw host::OutOfRangeException();
    const int end = std::min(Count(), start + std::max(n, 0));
    if (end == start) return Count();
    std::vector<WStr> after;
    for (int k = end; k < Count(); ++k)
        after.push_back((*this)[k]);
    const namepath::Level* base = start > 0 ? LevelAt(start - 1) : nullptr;
    namepath::Hold(base);
    *this = NamePath(Extend(base, after.data(), static_cast<int>(after.size())));
    return Count();
}

void NamePath::SetCount(int n) {
    if (n < 0) n = 0;
    if (n > Count()) {
        Append(n - Count(), nullptr);
        return;
    }
    if (n == Count()) return;
    const namepath::Level* kept = n > 0 ? LevelAt(n - 1) : nullptr;
    namepath::Hold(kept);
    *this = NamePath(kept);
}
