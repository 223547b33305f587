#include "model.h"

#include <algorithm>

namespace model {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& x) {
    return std::find(list.begin(), list.end(), x) != list.end();
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "|" : "") + parts[i];
    return out;
}

// Whether the file's list reads, against the list as last loaded, as one of its items renamed
// where it removed one and put another in: a stretch between two items both lists hold (or an
// end) lost an item whose name is gone and gained one of a new name. The file renames nothing
// while it puts in or removes items, so the items both hold stand in one order.
bool ReadsAsRenamed(const FileList& was, const FileList& now) {
    auto holds = [](const FileList& list, const std::string& id) {
        return std::any_of(list.items.begin(), list.items.end(),
                           [&](const FileItem& i) { return i.id == id; });
    };
    auto named = [](const FileList& list, const std::string& name) {
        return std::any_of(list.items.begin(), list.items.end(),
                           [&](const FileItem& i) { return i.name == name; });
    };
    size_t a = 0, b = 0;
    while (a < was.items.size() || b < now.items.size()) {
        bool lost = false, gained = false;
        for (; a < was.items.size() && !holds(now, was.items[a].id); ++a)
            lost = lost || !named(now, was.items[a].name);
        for (; b < now.items.size() && !holds(was, now.items[b].id); ++b)
            gained = gained || !named(was, now.items[b].name);
        if (lost && gained) return true;
        ++a, ++b;
    }
    return false;
}

// Whether, between two items that `then` and `now` both hold (or before the first, or after the
// last), `then` has an item that `now` no longer holds while `now` has one that `then` did not.
bool MixedGap(const std::vector<FileItem>& then, const std::vector<FileItem>& now) {
    auto holds = [](const std::vector<FileItem>& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const FileItem& i) { return i.id == id; });
    };
    // Per gap, counted by the items both hold before it: whether an item went, whether one came.
    std::map<size_t, bool> went, came;
    size_t gap = 0;
    for (const FileItem& i : then)
        if (holds(now, i.id))
            ++gap;
        else
            went[gap] = true;
    gap = 0;
    for (const FileItem& i : now)
        if (holds(then, i.id))
            ++gap;
        else
            came[gap] = true;
    for (const auto& [at, yes] : went)
        if (yes && came.count(at)) return true;
    return false;
}

} // namespace

Table::Table(std::vector<const Family*> families) : families_(std::move(families)) {}

const ValueRow* Table::value(const std::string& id) const {
    for (const Family* f : families_)
        for (const ValueRow& row : f->values)
            if (row.id == id) return &row;
    return nullptr;
}

const ListRow* Table::list(const std::string& id) const {
    for (const Family* f : families_)
        for (const ListRow& row : f->lists)
            if (row.id == id) return &row;
    return nullptr;
}

const Family* Table::familyOf(const std::string& row) const {
    for (const Family* f : families_) {
        for (const ValueRow& r : f->values)
            if (r.id == row) return f;
        for (const ListRow& r : f->lists)
            if (r.id == row) return f;
    }
    return nullptr;
}

std::vector<std::string> Table::rowIds() const {
    std::vector<std::string> out;
    for (const Family* f : families_) {
        for (const ValueRow& r : f->values)
            out.push_back(r.id);
        for (const ListRow& r : f->lists)
            out.push_back(r.id);
    }
    return out;
}

std::vector<std::string> Table::outputIds() const {
    std::vector<std::string> out;
    for (const Family* f : families_) {
        for (const ValueRow& r : f->values)
            out.push_back(r.id);
        for (const ListRow& r : f->lists) {
            out.push_back(r.id + ".names");
            if (!r.active.empty()) out.push_back(r.id + ".active");
            for (const ItemValue& v : r.values)
                out.push_back(r.id + "." + v.id);
        }
    }
    return out;
}

std::string FirstName(const std::string& id) {
    return id.substr(0, id.find('#'));
}

FileState FirstFile(const Table& table) {
    FileState file;
    for (const Family* f : table.families()) {
        for (const ValueRow& r : f->values)
            file.values[r.id] = r.file.front().shown;
        for (const ListRow& r : f->lists) {
            FileList& list = file.lists[r.id];
            for (size_t k = 0; k < r.items.size(); ++k) {
                FileItem item{r.items[k], FirstName(r.items[k]), {}};
                for (const ItemValue& v : r.values)
                    item.values[v.id] = k < v.first.size() && !v.first[k].empty()
                                            ? v.first[k]
                                            : v.file.front().shown;
                list.items.push_back(item);
            }
            if (!r.active.empty()) list.active = r.items.at(r.activeItem);
        }
    }
    return file;
}

Model::Model(const Table& table)
    : disk(FirstFile(table)), loaded(disk), savedLoaded(disk), table_(table) {}

std::string Model::newName(const std::string& prefix, bool local) {
    return (local ? "L" : "F") + prefix + std::to_string(++counter_);
}

std::vector<const LocalState*> Model::reachable() const {
    std::vector<const LocalState*> out{&local, &saved};
    for (const LocalState& s : undo)
        out.push_back(&s);
    for (const LocalState& s : redo)
        out.push_back(&s);
    return out;
}

std::string Model::shownOf(const FileState& file, const LocalState& s,
                           const std::string& row) const {
    auto own = s.values.find(row);
    return own != s.values.end() ? own->second : file.values.at(row);
}

std::vector<SeenItem> Model::Seen(const ListRow& row, const FileState& file,
                                  const LocalState& state) const {
    static const LocalList none;
    auto found = state.lists.find(row.id);
    const LocalList& l = found != state.lists.end() ? found->second : none;
    const FileList& fl = file.lists.at(row.id);
    std::vector<SeenItem> seen;
    for (const FileItem& item : fl.items)
        if (!Contains(l.removed, item.id)) seen.push_back({item.id, item.name, item.values});
    for (const Inserted& ins : l.inserted) {
        SeenItem item{ins.id, ins.id, {}};
        for (const ItemValue& v : row.values)
            item.values[v.id] = v.file.front().shown;
        auto at = seen.end();
        if (!row.localsLast && !ins.before.empty())
            at = std::find_if(seen.begin(), seen.end(),
                              [&](const SeenItem& s) { return s.id == ins.before; });
        seen.insert(at, item);
    }
    for (SeenItem& item : seen) {
        auto name = l.names.find(item.id);
        if (name != l.names.end()) item.name = name->second;
        auto values = l.values.find(item.id);
        if (values != l.values.end())
            for (const auto& [id, shown] : values->second)
                item.values[id] = shown;
    }
    return seen;
}

View Model::Show(const FileState& file, const LocalState& state) const {
    View view;
    for (const Family* f : table_.families()) {
        for (const ValueRow& r : f->values)
            view[r.id] = shownOf(file, state, r.id);
        for (const ListRow& r : f->lists) {
            const std::vector<SeenItem> seen = Seen(r, file, state);
            std::vector<std::string> names;
            for (const SeenItem& item : seen)
                names.push_back(item.name);
            view[r.id + ".names"] = Join(names);
            if (!r.active.empty()) {
                auto l = state.lists.find(r.id);
                std::string active = file.lists.at(r.id).active;
                if (l != state.lists.end() && !l->second.active.empty()) active = l->second.active;
                std::string shown = "?";
                for (const SeenItem& item : seen)
                    if (item.id == active) shown = item.name;
                view[r.id + ".active"] = shown;
            }
            for (const ItemValue& v : r.values) {
                std::vector<std::string> values;
                for (const SeenItem& item : seen)
                    values.push_back(item.values.at(v.id));
                view[r.id + "." + v.id] = Join(values);
            }
        }
    }
    return view;
}

int Model::SeenPosition(const std::string& row, const std::string& item) const {
    const std::vector<SeenItem> seen = Seen(*table_.list(row), loaded, local);
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].id == item) return static_cast<int>(i) + 1;
    return 0;
}

int Model::FilePosition(const std::string& row, const std::string& item) const {
    const FileList& list = disk.lists.at(row);
    for (size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].id == item) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<Op> Model::LocalOps(const std::string& rowId) {
    std::vector<Op> ops;
    if (const ValueRow* row = table_.value(rowId)) {
        // A value the file has is no edit the user could tell from the file's own.
        const std::string now = shownOf(loaded, local, rowId);
        for (const Value& v : row->local)
            if (v.shown != now && v.shown != loaded.values.at(rowId) &&
                v.shown != disk.values.at(rowId))
                ops.push_back({Op::Set, rowId, "", "", "", v});
        return ops;
    }
    const ListRow& row = *table_.list(rowId);
    const std::vector<SeenItem> seen = Seen(row, loaded, local);
    const View view = Show();
    const std::string active = row.active.empty() ? "" : view.at(rowId + ".active");
    const std::string fresh = newName(row.prefix, true);
    // An item of the file as loaded that the file still has, or one of the user's.
    auto inFile = [&](const std::string& id) {
        auto has = [&](const FileList& list) {
            return std::any_of(list.items.begin(), list.items.end(),
                               [&](const FileItem& f) { return f.id == id; });
        };
        return has(disk.lists.at(rowId)) || !has(loaded.lists.at(rowId));
    };
    // Whether the file, since a load still in reach, put a new item right before this one: the
    // user's item put in front of it would stand on either side of the new one, open to doubt
    // (the file, likewise, puts no new item before one the user put an item in front of).
    auto newBefore = [&](const std::string& id) {
        const std::vector<FileItem>& now = disk.lists.at(rowId).items;
        auto at =
            std::find_if(now.begin(), now.end(), [&](const FileItem& f) { return f.id == id; });
        if (at == now.end() || at == now.begin()) return false;
        const std::string& prior = std::prev(at)->id;
        for (const FileState* then : {&loaded, &savedLoaded}) {
            if (then == &savedLoaded && !everSaved) continue;
            const std::vector<FileItem>& was = then->lists.at(rowId).items;
            if (std::none_of(was.begin(), was.end(),
                             [&](const FileItem& f) { return f.id == prior; }))
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        const SeenItem& item = seen[i];
        // The active item stays, and so does the one the file makes active next.
        const bool isActive =
            !active.empty() && (item.name == active || item.id == disk.lists.at(rowId).active);
        if (!row.setActive.empty() && !isActive && inFile(item.id))
            ops.push_back({Op::Activate, rowId, item.id});
        // Not in front of an item the file no longer has: where the user's item then stands is
        // open to doubt once the file's change arrives.
        if (!row.insert.empty() && i > 0 && inFile(item.id) && !newBefore(item.id))
            ops.push_back({Op::Insert, rowId, item.id, fresh});
        if (!isActive && seen.size() > 1) ops.push_back({Op::Remove, rowId, item.id});
        if (!row.rename.empty() && !Contains(row.named, item.id))
            ops.push_back({Op::Rename, rowId, item.id, newName(row.prefix + "n", true)});
        for (const ItemValue& v : row.values)
            for (const Value& value : v.local)
                if (value.shown != item.values.at(v.id))
                    ops.push_back({Op::ItemValue, rowId, item.id, "", v.id, value});
    }
    if (!row.append.empty()) ops.push_back({Op::Append, rowId, "", fresh});
    // The user's own item moved to stand before another item, or at the end.
    auto found = local.lists.find(rowId);
    if (!row.move.empty() && found != local.lists.end())
        for (const Inserted& ins : found->second.inserted)
            for (size_t i = 0; i <= seen.size(); ++i) {
                const std::string before = i < seen.size() ? seen[i].id : "";
                const int at = SeenPosition(rowId, ins.id);
                // Before itself or the item behind it is where it stands already.
                if (before == ins.id || !inFile(before) || newBefore(before) ||
                    (at < static_cast<int>(seen.size()) &&
                     before == seen[static_cast<size_t>(at)].id) ||
                    (before.empty() && at == static_cast<int>(seen.size())))
                    continue;
                ops.push_back({Op::Move, rowId, ins.id, before});
            }
    return ops;
}

Model::Pending Model::pending(const ListRow& row) const {
    Pending p;
    const FileList& now = disk.lists.at(row.id);
    auto shared = [&](const FileList& list, const std::string& name) {
        return std::count_if(list.items.begin(), list.items.end(),
                             [&](const FileItem& i) { return i.name == name; }) > 1;
    };
    for (const FileState* then : {&loaded, &savedLoaded}) {
        if (then == &savedLoaded && !everSaved) continue;
        // The rows that name an item of the list rename it.
        for (const Family* f : table_.families())
            for (const ValueRow& r : f->values)
                if (r.namesItemOf == row.id && then->values.at(r.id) != disk.values.at(r.id))
                    p.renamed = true;
        const FileList& was = then->lists.at(row.id);
        std::vector<std::string> a, b;
        for (const FileItem& i : was.items)
            a.push_back(i.id);
        for (const FileItem& i : now.items)
            b.push_back(i.id);
        p.structure = p.structure || a != b;
        for (const FileItem& i : was.items)
            for (const FileItem& j : now.items) {
                if (i.id != j.id) continue;
                p.renamed = p.renamed || i.name != j.name;
                if (shared(was, i.name) || shared(now, j.name))
                    p.valued = p.valued || i.values != j.values;
                else if (!row.sameName.empty() && j.name == row.sameName)
                    p.valuedNewName = p.valuedNewName || i.values != j.values;
            }
    }
    return p;
}

std::vector<Value> Model::freeValues(const ListRow& row, const std::string& name,
                                     const std::vector<Value>& pool) const {
    std::vector<std::string> held;
    const std::string& key = row.values.front().id;
    for (const FileState* file : {&disk, &loaded, &savedLoaded})
        for (const FileItem& i : file->lists.at(row.id).items)
            if ((file != &savedLoaded || everSaved) && i.name == name)
                held.push_back(i.values.at(key));
    std::vector<Value> out;
    for (const Value& v : pool)
        if (!Contains(held, v.shown)) out.push_back(v);
    return out;
}

std::vector<Op> Model::FileOps(const std::string& rowId) {
    std::vector<Op> ops;
    if (const ValueRow* row = table_.value(rowId)) {
        // Nor does the file take a value the user may have given the row.
        std::vector<std::string> own;
        for (const LocalState* s : reachable()) {
            auto v = s->values.find(rowId);
            if (v != s->values.end()) own.push_back(v->second);
        }
        // A renamed item of a list whose items the file puts in or takes out reads as another.
        if (!row->namesItemOf.empty() && pending(*table_.list(row->namesItemOf)).structure)
            return ops;
        for (const Value& v : row->file)
            if (v.shown != disk.values.at(rowId) && !Contains(own, v.shown))
                ops.push_back({Op::Set, rowId, "", "", "", v});
        return ops;
    }
    const ListRow& row = *table_.list(rowId);
    const FileList& list = disk.lists.at(rowId);
    // What the user may have done to the list in any state still within reach.
    std::vector<std::string> removed, anchors, actives;
    bool appended = false;
    for (const LocalState* s : reachable()) {
        auto l = s->lists.find(rowId);
        if (l == s->lists.end()) continue;
        removed.insert(removed.end(), l->second.removed.begin(), l->second.removed.end());
        actives.push_back(l->second.active);
        for (const Inserted& ins : l->second.inserted) {
            anchors.push_back(ins.before);
            appended = appended || ins.before.empty();
        }
    }
    // The records tell the file's items apart by name and order, and items of one name by their
    // values as last loaded: until the next load, the file either puts in or removes items, or
    // renames them; in a list of alike names it changes none of the three together (the value
    // of an item alone with its name counts too when a new item would take that name).
    const Pending p = pending(row);
    const bool alike = !row.sameName.empty();
    const bool structure = !p.renamed && !(alike && (p.valued || p.valuedNewName));
    const bool renames = row.fileRenames && !p.structure && !(alike && p.valued);
    const bool values = !(alike && (p.structure || p.renamed));
    auto nameCount = [&](const std::string& name) {
        return std::count_if(list.items.begin(), list.items.end(),
                             [&](const FileItem& i) { return i.name == name; });
    };
    // Nor, in a list whose items the file may rename, does it remove an item and put another
    // in between the same two items the last load knew (or at the same end): nothing tells that
    // from the one renamed.
    auto readsAsRenamed = [&](const Op& op) {
        if (!row.fileRenames) return false;
        FileList after = list;
        auto at = std::find_if(after.items.begin(), after.items.end(),
                               [&](const FileItem& i) { return i.id == op.item; });
        const FileItem fresh{op.name, row.sameName.empty() ? op.name : row.sameName, {}};
        if (op.kind == Op::Remove) after.items.erase(at);
        if (op.kind == Op::Insert) after.items.insert(at, fresh);
        if (op.kind == Op::Front) after.items.insert(after.items.begin(), fresh);
        if (op.kind == Op::Append) after.items.push_back(fresh);
        for (const FileState* then : {&loaded, &savedLoaded})
            if ((then != &savedLoaded || everSaved) && ReadsAsRenamed(then->lists.at(rowId), after))
                return true;
        return false;
    };
    auto push = [&](const Op& op) {
        if (!readsAsRenamed(op)) ops.push_back(op);
    };
    // A name more than one item held as last loaded: with items put in or taken out since, a
    // value changed of the one left would leave nothing that tells which one it is.
    auto sharedThen = [&](const std::string& name) {
        for (const FileState* then : {&loaded, &savedLoaded}) {
            if (then == &savedLoaded && !everSaved) continue;
            const std::vector<FileItem>& was = then->lists.at(rowId).items;
            if (std::count_if(was.begin(), was.end(),
                              [&](const FileItem& i) { return i.name == name; }) > 1)
                return true;
        }
        return false;
    };
    // Whether the item shares its name with another, in the file as now or as a load still in
    // reach had it: the file renaming one of two alike items leaves each with a name of its own
    // now, but the records knew them apart only by their values.
    auto sharedName = [&](const std::string& id) {
        for (const FileState* file : {&disk, &loaded, &savedLoaded}) {
            if (file == &savedLoaded && !everSaved) continue;
            const FileList& l = file->lists.at(rowId);
            auto item = std::find_if(l.items.begin(), l.items.end(),
                                     [&](const FileItem& i) { return i.id == id; });
            if (item != l.items.end() &&
                std::count_if(l.items.begin(), l.items.end(),
                              [&](const FileItem& i) { return i.name == item->name; }) > 1)
                return true;
        }
        return false;
    };
    // The records take an item the file no longer has and a new one between the same two items
    // (or at the same end) for one item the file renamed: until the next load, the file does not
    // both take one out and put one in there.
    auto inPlace = [&](const Op& op) {
        if (!row.fileRenames) return true;
        std::vector<FileItem> after = list.items;
        auto at = std::find_if(after.begin(), after.end(),
                               [&](const FileItem& i) { return i.id == op.item; });
        if (op.kind == Op::Remove)
            after.erase(at);
        else
            after.insert(op.kind == Op::Front    ? after.begin()
                         : op.kind == Op::Append ? after.end()
                                                 : at,
                         FileItem{op.name, op.name, {}});
        for (const FileState* then : {&loaded, &savedLoaded})
            if ((then != &savedLoaded || everSaved) && MixedGap(then->lists.at(rowId).items, after))
                return false;
        return true;
    };
    // A new item of an alike name comes with a value no other item of the name holds.
    auto addNew = [&](Op op) {
        if (readsAsRenamed(op) || !inPlace(op)) return;
        if (!alike || row.values.empty()) return ops.push_back(op);
        const std::vector<Value> free = freeValues(row, row.sameName, row.values.front().file);
        if (free.empty()) return;
        op.valueId = row.values.front().id;
        op.value = free[counter_ % free.size()];
        ops.push_back(op);
    };
    for (size_t k = 0; k < list.items.size(); ++k) {
        const FileItem& item = list.items[k];
        const bool gone = Contains(removed, item.id);
        if (!row.active.empty() && !gone && item.id != list.active)
            ops.push_back({Op::Activate, rowId, item.id});
        if (structure && row.fileRemoves && list.items.size() > 1 && item.id != list.active &&
            !Contains(anchors, item.id) && !Contains(actives, item.id) &&
            inPlace({Op::Remove, rowId, item.id}))
            push({Op::Remove, rowId, item.id});
        // A new item of the file before one the user put an item in front of would leave the
        // user's item's place open to doubt.
        if (structure && row.fileInserts && k > 0 && !Contains(anchors, item.id))
            addNew({Op::Insert, rowId, item.id, newName(row.prefix, false)});
        if (renames && !gone && !Contains(row.named, item.id))
            ops.push_back({Op::Rename, rowId, item.id, newName(row.prefix + "n", false)});
        if (!gone && (values || (!sharedName(item.id) && !sharedThen(item.name))))
            for (size_t v = 0; v < row.values.size(); ++v) {
                const ItemValue& iv = row.values[v];
                const bool key = alike && v == 0 && nameCount(item.name) > 1;
                const std::vector<Value> pool = key ? freeValues(row, item.name, iv.file) : iv.file;
                for (const Value& value : pool)
                    if (value.shown != item.values.at(iv.id))
                        ops.push_back({Op::ItemValue, rowId, item.id, "", iv.id, value});
            }
    }
    if (structure && !row.front.empty() &&
        (list.items.empty() || !Contains(anchors, list.items.front().id)))
        addNew({Op::Front, rowId, "", newName(row.prefix, false)});
    if (structure && !row.append.empty() && (row.localsLast || !appended))
        addNew({Op::Append, rowId, "", newName(row.prefix, false)});
    return ops;
}

void Model::applyLocalTo(LocalState& s, const Op& op) const {
    if (op.kind == Op::Set) {
        // A row of a group is kept with the others, and a row keeps those it names: the user's
        // edit keeps them as they are seen.
        const Family* family = table_.familyOf(op.row);
        const ValueRow& edited = *table_.value(op.row);
        for (const ValueRow& r : family->values)
            if (((!edited.group.empty() && r.group == edited.group) ||
                 Contains(edited.keeps, r.id)) &&
                !s.values.count(r.id))
                s.values[r.id] = shownOf(loaded, s, r.id);
        s.values[op.row] = op.value.shown;
        return;
    }
    const ListRow& row = *table_.list(op.row);
    LocalList& l = s.lists[op.row];
    switch (op.kind) {
    case Op::Insert:
        l.inserted.push_back({op.name, op.item});
        break;
    case Op::Append:
        l.inserted.push_back({op.name, ""});
        break;
    case Op::Remove: {
        const std::vector<SeenItem> seen = Seen(row, loaded, s);
        auto isInserted = [&](const std::string& id) {
            return std::any_of(l.inserted.begin(), l.inserted.end(),
                               [&](const Inserted& ins) { return ins.id == id; });
        };
        if (!isInserted(op.item)) l.removed.push_back(op.item);
        // The other insertions stay where the user sees them: each now stands in front of the
        // item of the file that follows it there (at the end when none does), in the order seen.
        std::vector<Inserted> placed;
        std::string next;
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->id == op.item) continue;
            if (isInserted(it->id))
                placed.insert(placed.begin(), Inserted{it->id, next});
            else
                next = it->id;
        }
        if (row.localsLast)
            std::erase_if(l.inserted, [&](const Inserted& ins) { return ins.id == op.item; });
        else
            l.inserted = placed;
        l.names.erase(op.item);
        l.values.erase(op.item);
        break;
    }
    case Op::Rename:
        l.names[op.item] = op.name;
        break;
    case Op::Activate:
        l.active = op.item;
        break;
    case Op::ItemValue:
        l.values[op.item][op.valueId] = op.value.shown;
        break;
    case Op::Move: {
        // The order the user then sees; each of the user's items stands before the file's item
        // that follows it there (at the end when none does).
        std::vector<std::string> order;
        for (const SeenItem& item : Seen(row, loaded, s))
            if (item.id != op.item) order.push_back(item.id);
        order.insert(std::find(order.begin(), order.end(), op.name), op.item);
        auto isInserted = [&](const std::string& id) {
            return std::any_of(l.inserted.begin(), l.inserted.end(),
                               [&](const Inserted& ins) { return ins.id == id; });
        };
        std::vector<Inserted> placed;
        std::string next;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (isInserted(*it))
                placed.insert(placed.begin(), Inserted{*it, next});
            else
                next = *it;
        }
        l.inserted = placed;
        break;
    }
    default:
        break;
    }
}

void Model::ApplyLocal(const Op& op, bool undoable) {
    undo.push_back(local);
    redo.clear();
    applyLocalTo(local, op);
    if (!undoable) ClearUndo();
}

void Model::ApplyFile(const Op& op) {
    if (op.kind == Op::Set) {
        disk.values[op.row] = op.value.shown;
        return;
    }
    const ListRow& row = *table_.list(op.row);
    FileList& list = disk.lists[op.row];
    auto item = std::find_if(list.items.begin(), list.items.end(),
                             [&](const FileItem& i) { return i.id == op.item; });
    FileItem fresh{op.name, row.sameName.empty() ? op.name : row.sameName, {}};
    for (const ItemValue& v : row.values)
        fresh.values[v.id] = v.file.front().shown;
    if (op.kind != Op::ItemValue && !op.valueId.empty()) fresh.values[op.valueId] = op.value.shown;
    switch (op.kind) {
    case Op::Insert:
        list.items.insert(item, fresh);
        break;
    case Op::Front:
        list.items.insert(list.items.begin(), fresh);
        break;
    case Op::Append:
        list.items.push_back(fresh);
        break;
    case Op::Remove:
        list.items.erase(item);
        break;
    case Op::Rename:
        item->name = op.name;
        break;
    case Op::Activate:
        list.active = op.item;
        break;
    case Op::ItemValue:
        item->values[op.valueId] = op.value.shown;
        break;
    default:
        break;
    }
}

void Model::Undo() {
    redo.push_back(local);
    local = undo.back();
    undo.pop_back();
}

void Model::Redo() {
    undo.push_back(local);
    local = redo.back();
    redo.pop_back();
}

void Model::Save() {
    saved = local;
    everSaved = true;
    savedLoaded = loaded;
    savedPersist = persist;
    savedPolicy = policy;
}

const FileState& Model::ReopenedFile() const {
    // Kept in the scene, the reference takes the file again only as its reload type says; the
    // type that takes it when it was written since takes what the file holds either way.
    return savedPersist && savedPolicy == 2 ? savedLoaded : disk;
}

LocalState Model::GiveUpRenamed(const FileState& before, const FileState& now,
                                LocalState state) const {
    for (auto& [rowId, l] : state.lists) {
        const ListRow& row = *table_.list(rowId);
        if (row.fileRenamed == FileRenamed::Kept) continue;
        const std::vector<FileItem>& was = before.lists.at(rowId).items;
        const std::vector<FileItem>& is = now.lists.at(rowId).items;
        for (const FileItem& item : was) {
            auto found = std::find_if(is.begin(), is.end(),
                                      [&](const FileItem& i) { return i.id == item.id; });
            if (found == is.end() || found->name == item.name) continue;
            const auto alike = std::count_if(
                was.begin(), was.end(), [&](const FileItem& i) { return i.name == item.name; });
            if (row.fileRenamed == FileRenamed::KeptUnlessAlike && alike < 2) continue;
            l.names.erase(item.id);
            l.values.erase(item.id);
            std::erase(l.removed, item.id);
        }
    }
    return state;
}

void Model::Reopen() {
    local = GiveUpRenamed(savedLoaded, ReopenedFile(), saved);
    loaded = ReopenedFile();
    persist = savedPersist;
    policy = savedPolicy;
    ClearUndo();
}

void Model::Persist(bool on, int type) {
    persist = on;
    policy = type;
}

void Model::Reload() {
    local = GiveUpRenamed(loaded, disk, local);
    loaded = disk;
    ClearUndo();
}

void Model::Reset() {
    loaded = disk;
    local = LocalState{};
    ClearUndo();
}

void Model::ResetCategory(int category) {
    for (const Family* f : table_.families()) {
        if (f->category != category) continue;
        for (const ValueRow& r : f->values)
            local.values.erase(r.id);
        for (const ListRow& r : f->lists)
            local.lists.erase(r.id);
    }
    local = GiveUpRenamed(loaded, disk, local);
    loaded = disk;
    ClearUndo();
}

} // namespace model
