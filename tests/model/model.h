// What the user expects of the reference, generic over the rows of table.h: for every row the
// file's value (as saved on disk, and as the open session loaded it) and the user's own value,
// if any; the shot as last saved; the undo and redo stacks of the user's edits in the session.
//
// The rules it keeps: a local edit not undone wins over the file (through reload, unload,
// save and reopen, and in a duplicate); a file change to what the user did not change arrives at
// the next reload or reopen, not before; an undone edit leaves no mark; a reset gives the file's
// values back. Lists are kept as what the user sees: the file's items in the file's order, the
// user's insertions placed before the item they were inserted in front of (or at the end), the
// user's removals, renames and item values by item.
//
// A change stays on the item it was made on whenever what the file held at the last load and what
// it holds now tell that item apart: by name and order, and items of one name by their values as
// the file last had them. The user's changes to an item the file renamed are given up where
// the row says so (the records know a modifier by its name; of list items, those of a name
// shared with others); the others of its name keep theirs. A reference kept in the scene reopens
// with what the shot holds of the file when its reload type says so.
//
// Edits that would make the expected result depend on something the user cannot know are not
// offered (see `LocalOps` and `FileOps`): removing the active item, a file edit of an item that
// the user removed in a state undo or a reopen may bring back, a file item next to one the user
// appended or put an item in front of (nor the user's item in front of one the file, not yet
// loaded, put a new item before), a file that renames items and puts items in or takes them
// out before the next load (items of one name: also one that changes their values; a renamed
// item of one name: one that then changes values), a file that takes an item out and puts one in
// between the same two items before the next load (the records read that as a rename). Local and
// file values come from separate pools, so a file change never equals a value the user set.
#pragma once

#include "table.h"

#include <map>
#include <string>
#include <vector>

namespace model {

struct FileItem {
    std::string id{}; // first name: the item's identity
    std::string name{};
    std::map<std::string, std::string> values{}; // item value id -> shown
};

struct FileList {
    std::vector<FileItem> items{};
    std::string active{}; // item id; "" for lists without an active item
};

struct FileState {
    std::map<std::string, std::string> values{}; // row id -> shown
    std::map<std::string, FileList> lists{};
};

struct Inserted {
    std::string id{};
    std::string before{}; // the item it stands in front of; "" at the end
    bool operator==(const Inserted&) const = default;
};

struct LocalList {
    std::vector<Inserted> inserted{}; // in the order the user made them
    std::vector<std::string> removed{};
    std::map<std::string, std::string> names{};                         // renames
    std::map<std::string, std::map<std::string, std::string>> values{}; // item -> value id -> shown
    std::string active{};                                               // "" none
    bool operator==(const LocalList&) const = default;
};

struct LocalState {
    std::map<std::string, std::string> values{};
    std::map<std::string, LocalList> lists{};
    bool operator==(const LocalState&) const = default;
};

// One edit of one row, by the user or by the file. Items are named by identity.
struct Op {
    enum Kind { Set, Insert, Append, Remove, Rename, Activate, ItemValue, Front, Move };
    Kind kind = Set;
    std::string row{};
    std::string item{};    // Remove, Rename, Activate, ItemValue, Move: the item; Insert: the item
                           // before
    std::string name{};    // Insert, Append, Front: the new item; Rename: the new name; Move: the
                           // item it then stands before ("" at the end)
    std::string valueId{}; // ItemValue; the file's new item of a list of alike names: its value
    Value value{};         // Set, ItemValue, the file's new item
};

// An item as the user sees it.
struct SeenItem {
    std::string id{};
    std::string name{};
    std::map<std::string, std::string> values{};
};

// The rows of the families a run covers.
class Table {
public:
    explicit Table(std::vector<const Family*> families);
    const std::vector<const Family*>& families() const { return families_; }
    const ValueRow* value(const std::string& id) const;
    const ListRow* list(const std::string& id) const;
    const Family* familyOf(const std::string& row) const;
    std::vector<std::string> rowIds() const;
    // The ids of what the user sees: each value row; for a list its names, active item, values.
    std::vector<std::string> outputIds() const;

private:
    std::vector<const Family*> families_;
};

using View = std::map<std::string, std::string>; // output id -> shown

class Model {
public:
    explicit Model(const Table& table);

    const Table& table() const { return table_; }
    FileState disk;   // asset.max as saved
    FileState loaded; // asset.max as the session's reference loaded it
    LocalState local;
    LocalState saved; // the shot as last saved
    bool everSaved = false;
    // Persist in Scene and its reload type (0 the file at every open, 1 when it was written since
    // it was loaded, 2 never), now and in the shot as last saved, with what the reference had
    // loaded then (what the shot keeps of the file, and what its records last loaded).
    bool persist = false;
    int policy = 0;
    bool savedPersist = false;
    int savedPolicy = 0;
    FileState savedLoaded;
    std::vector<LocalState> undo, redo;

    // What the user sees of a reference that loaded `file` with the overrides of `state`.
    View Show(const FileState& file, const LocalState& state) const;
    View Show() const { return Show(loaded, local); }
    std::vector<SeenItem> Seen(const ListRow& row, const FileState& file,
                               const LocalState& state) const;
    // 1-based position of an item among what the user sees, or in the file's list; 0 if absent.
    int SeenPosition(const std::string& row, const std::string& item) const;
    int FilePosition(const std::string& row, const std::string& item) const;

    // Edits that are sound from here.
    std::vector<Op> LocalOps(const std::string& row);
    std::vector<Op> FileOps(const std::string& row);
    // The user's edit. An undoable one puts the old state on the undo stack; after one that
    // the host does not put on its undo system, nothing before it can be undone.
    void ApplyLocal(const Op& op, bool undoable = true);
    void ApplyFile(const Op& op); // to `disk`

    void Undo();
    void Redo();
    void Save();
    void Reopen();
    // What the reference shows of the file when the shot as last saved is opened.
    const FileState& ReopenedFile() const;
    // The user's changes as a load of `now` after `before` leaves them: those to an item the file
    // renamed are given up where the row says so.
    LocalState GiveUpRenamed(const FileState& before, const FileState& now, LocalState state) const;
    void Persist(bool on, int policy);
    void Reload();
    void Reset();
    void ResetCategory(int category);
    void ClearUndo() { undo.clear(), redo.clear(); }

private:
    // Every state the user can still bring back: the current one, the saved shot, undo and redo.
    std::vector<const LocalState*> reachable() const;
    std::string shownOf(const FileState& file, const LocalState& s, const std::string& row) const;
    void applyLocalTo(LocalState& s, const Op& op) const;
    std::string newName(const std::string& prefix, bool local);
    // The kinds of change the file has made to a list since a load whose records are still in
    // reach (the session's, the saved shot's); see FileOps.
    struct Pending {
        bool structure = false, renamed = false, valued = false;
        // A value changed of an item of the name the file's new items take: a new item would
        // share the name with it.
        bool valuedNewName = false;
    };
    Pending pending(const ListRow& row) const;
    // A value of the list's first item value that no item of `name` holds in the file, as now and
    // as loaded, from `pool`; "" when none is free.
    std::vector<Value> freeValues(const ListRow& row, const std::string& name,
                                  const std::vector<Value>& pool) const;

    const Table& table_;
    int counter_ = 0;
};

// The file's first content, as the table builds it.
FileState FirstFile(const Table& table);

// The shown name of an item of the file's first items: its identity up to a '#'.
std::string FirstName(const std::string& id);

} // namespace model
