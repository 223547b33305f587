// The observed properties of the referenced file "asset.max", one family of records at a time:
// for each property the script that reads what the user sees, the script that changes it (in
// the shot, as the user's edit, and in the file, from another session) and the values each side
// gives it. The model (model.h) is generic over these rows.
//
// Scripts are MAXScript templates. `N "name"` finds a node of the reference being looked at (in
// the file's own session, of the scene); in list templates `l` is the list object. Placeholders:
// {V} a value's literal, {P} a 1-based position, {NAME} a quoted, escaped name.
// Every member has a default, so a row names only the fields it uses.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace model {

// One value of a property: the literal that sets it and the text its read script prints. Shown
// texts hold no spaces (they appear in the step lines of a replay).
struct Value {
    std::string literal{};
    std::string shown{};
};

// A property the user sees as one value: the file's, or the user's own once set.
struct ValueRow {
    std::string id{};
    std::string read{};         // expression, printed `as string`
    std::string set{};          // statement; {V}
    std::string localSet{};     // the user's edit when it is not `set`
    std::vector<Value> local{}; // values the user gives it
    std::vector<Value> file{};  // values the file gives it; the first one it starts with
    std::string group{};        // rows kept as one: the user's edit of one keeps the others
    // Rows of the family that the user's edit of this one keeps as they are seen, one way (an
    // edit that makes the record keep its whole item, the others' values with it).
    std::vector<std::string> keeps{};
    // A name a copy of the reference may show with a number: merging the file again into a
    // scene that holds the name already, the host numbers the new material (as in "Paint001").
    bool renumberedInCopy = false;
    // The list whose records know the item this row names (the row sets the name of an item the
    // list leaves out, as a rig's first layer): the file renames it, so it does not change the
    // row while it puts items in or takes them out of the list before the next load, and the
    // other way round.
    std::string namesItemOf{};
};

// A value of each item of a list (a list controller's weights, an action's activity).
struct ItemValue {
    std::string id{};
    std::string read{}; // expression: one value per item, in order
    std::string set{};  // statement; {P} {V}
    std::vector<Value> local{};
    std::vector<Value> file{}; // the first one is also the value of a new item
    // The file's first items' values, in order, where they differ from one another; "" or none:
    // the first value of `file`.
    std::vector<std::string> first{};
};

// A list the user sees as names in order: the file's items with the user's insertions,
// removals and renames, and maybe an active item. Items keep their first name as their
// identity; new items take unique names, so no name ever comes back. An item of the file may
// share its shown name with others: its identity is then written "name#tag", and the file's new
// items take `sameName` too (as the host's default names); items of one name are told apart by
// the first item value, which the file keeps different among them.
// What becomes of the user's changes to an item that the file renames.
enum class FileRenamed {
    Kept,            // they stay on it: the records find it by its place
    KeptUnlessAlike, // given up when it shared its name with another of the file's items
    GivenUp,         // given up: the records know it by its name
};

struct ListRow {
    std::string id{};
    std::string list{};       // expression of the list object
    std::string names{};      // expression: the item names in order
    std::string active{};     // expression: the active item's name; "" for no active item
    std::string setActive{};  // {P}
    std::string insert{};     // {P} {NAME}: a new item at a position past the first; "" none
    std::string append{};     // {NAME}: a new item at the end
    std::string remove{};     // {P}
    std::string rename{};     // {P} {NAME}; "" when items keep their names
    std::string front{};      // {NAME}: the file puts a new item first; "" none
    std::string move{};       // {P} {Q}: the user moves the item at P to stand before Q; "" none
    bool fileRemoves = false; // the file may remove items
    bool fileInserts = false; // the file may put new items in (`insert`)
    bool fileRenames = false; // the file may rename items (`rename`)
    FileRenamed fileRenamed = FileRenamed::Kept;
    std::string sameName{};           // the shown name of the file's new items; "" their own names
    std::vector<std::string> named{}; // items that keep their names (other rows find them so)
    bool localsLast = false;          // the user's new items stay after every item of the file
    std::vector<std::string> items{}; // the file's first items
    int activeItem = 0;               // index of the file's first active item
    std::vector<ItemValue> values{};
    std::string prefix{}; // of new items' names: "L" + prefix + n, "F" + prefix + n
    // The user's new items are nodes the host clones into a copy of the reference, naming each
    // anew with a number (as in "LA001" for "LA1").
    bool newItemsRenumberedInCopy = false;
};

struct Family {
    std::string name{};
    int category = 0;    // advanced-reset category (1-based) holding every row; 0 none
    std::string setup{}; // MAXScript that builds the family's part of the file
    std::vector<ValueRow> values{};
    std::vector<ListRow> lists{};
};

// Families of compound objects and of other makers' plug-ins (table_compound.cpp): a Boolean,
// a container and a Data Channel; a Forest and a RailClone; a Particle Flow test's wiring; XRef
// materials.
Family CompoundObjects();
Family Scatter();
Family ParticleTests();
Family XRefMaterials();
// The families whose user edits live inside one item (table_locals.cpp).
Family Cloth();
Family PointEdits();
Family HeldReferences();

// Every family, in the order the file is built.
const std::vector<Family>& Families();

// Named groups of families, which a run may take in place of every family: fewer rows, so each
// row's rare sequences come up far more often.
const std::map<std::string, std::vector<std::string>>& Groups();

} // namespace model
