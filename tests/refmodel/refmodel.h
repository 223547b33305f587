// What the user expects of a shot at the level of references: which references it holds, every
// node it shows (a reference's nodes and the user's own), each node's parent, place and wire
// colour, and what the references keep of the user's edits across their loads.
//
// Nodes move only by translation, so a node's place in the world is the sum of its places
// relative to its parents. A node is known by a key: "<reference>:<name>" for a node of a
// reference (a reference is known by its helper's name), its name for a node of the scene's own.
// Files may hold nodes of one name (a holding file's own node and one of the file it nests):
// the model tells them apart by a tag after "~", which the host never shows ("G~b", "G~c" are
// both "G").
//
// The rules it keeps (the sound behaviour):
// - A file's content is its own nodes and, where it references another file, that file's
//   content (nested). A reference shows its file's content as it last loaded it, with the user's
//   edits of its nodes (place, parent, colour) kept whole: the file's later changes to what the
//   user did not change arrive at the next load.
// - A node linked to a node that is reloaded, reset, or loaded from another file follows it:
//   its place relative to its parent stays. A node linked to a node that goes away (an unload, a
//   removal) keeps its place in the world; when its parent comes back (a load), it is linked to
//   it again without moving, unless that would close a circle (the user linked the parent's
//   new ancestors below it meanwhile): then that link is given up and the node stays where it
//   is; a removed parent never comes back.
//   A shot written before the node records saved their places in the world knows where a node
//   linked to a node of a reference is only relative to that parent: reopened while the
//   parent is away, the node waits at that place taken in the world, and with its parent back
//   it takes it again relative to the parent (also after the shot is saved again meanwhile),
//   unless the user moved it while it waited (or, for the scene's own nodes, one of those
//   waiting for the same node).
//   A node whose file parent goes from the file stands at its own place relative to the world
//   (the user's move of it is kept relative to its parent, whichever the file gives it). A node
//   the user linked to a node that goes from the file is one linked to a node that goes away.
//   A recorded link that would close a circle at a load (the file linked the parent below the
//   node meanwhile) is refused: the file's link stands for that load, the node stands where the
//   user last saw it in the world (as the file has it when the user never saw it), and the
//   record keeps the link for later loads; once the user moves the node, the node stays where
//   the user put it.
// - A file that cannot be read (damaged, cut short, empty, deleted) changes nothing at a reload,
//   which answers false; with the good file back, the reload brings its content with every
//   edit. A reference whose file cannot be read when the shot is reopened is away (a reference
//   kept in the scene keeps what the scene holds).
// - An undone edit leaves no mark. Reference operations clear the undo list, except those that
//   read no file: Persist in Scene and its policy, saves, Overwrite. Undo and redo go across
//   them, and take back only the user's edits (never a setting or a file written).
// - Overwrite writes the reference's nodes as the user sees them into its file (a node linked
//   outside the reference at the root, with its place relative to that parent), every node of
//   it, whatever its name; a nested reference stays one unless the user changed its nodes or
//   their links, or its file is not there at the write (then its nodes are written as the
//   file's own). Another reference of the same file, or one that nests it, takes the new
//   content at its next load, as after any other user's save. The user's edits stay recorded.
//   Save As writes the same into another file; the reference keeps its own.
// - A file replaced or made unreadable by another user while a load reads it: the load shows
//   what it read, and the reference knows its file changed since (a reference kept in the scene
//   with policy 1 takes it again at the next open).
// - Reopened, the shot shows every reference loaded: a reference kept in the scene (Persist in
//   Scene) takes its file again unless its policy says otherwise (1: only when the file was
//   written since it was loaded; 2: never).
// - A merged save holds the loaded references' nodes as the scene's own, as the user sees them.
//
// Steps whose expected result the rules above do not settle are not offered (see the
// preconditions: at most one reference away at a time, no reload of a reference whose nodes wait
// for that one, ...).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace refmodel {

struct Vec {
    int x = 0, y = 0, z = 0;
    friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    bool operator==(const Vec&) const = default;
    std::string Shown() const;   // "x,y,z"
    std::string Literal() const; // "[x,y,z]"
};

// A node of a file: its parent among the file's nodes ("" for none), its place relative to it
// and its wire colour's red.
struct FileNode {
    std::string parent{};
    Vec local{};
    int color = 0;
    bool operator==(const FileNode&) const = default;
};

using Content = std::map<std::string, FileNode>; // by node name

struct FileState {
    Content nodes{};         // the file's own
    std::string nested{};    // the file it references, or ""
    int version = 0;         // how many times it was written
    bool unreadable = false; // damaged, cut short, empty or deleted
};

// What a reference's records keep of the user's edits of one of its nodes: the place relative
// to the parent, the parent (a key, "" for none) and the colour, each once the user set it.
struct Kept {
    bool moved = false, linked = false, colored = false;
    std::string parent{};
    Vec local{};
    int color = 0;
    bool operator==(const Kept&) const = default;
};

struct Ref {
    std::string id{};   // its helper's name
    std::string file{}; // the file it names
    bool loaded = true;
    bool inactive = false; // unloaded by its Active switch (else by Unload)
    bool persist = false;
    int policy = 0;
    int loadedVersion = 0;               // of its file, at its last load
    Content content{};                   // its file's content as last loaded
    std::set<std::string> nestedNames{}; // the names of content that came from a nested file
    std::string nestedFile{};            // the file nested in its file, at its last load
    std::map<std::string, Kept> kept{};
    // Each node of its file as its loads last brought it (by name; local is the place in the
    // file's world), also of nodes gone since: how its records tell a node the file renamed.
    std::map<std::string, FileNode> marks{};
    // Where its nodes were in the world when it was unloaded (by name).
    std::map<std::string, Vec> lastWorld{};
    // Where its nodes that went from its file were in the world when they went (by name).
    std::map<std::string, Vec> goneWorld{};
    bool operator==(const Ref&) const = default;
};

struct Node {
    std::string parent{}; // key, "" for none
    Vec local{};
    int color = 0;
    bool operator==(const Node&) const = default;
};

struct Scene {
    std::map<std::string, Node> nodes{};
    std::vector<Ref> refs{};                      // in the order they were added
    std::map<std::string, std::string> pending{}; // node -> the node it waits for, away
    // Nodes whose recorded link the last load refused: the file's link stands for them.
    std::set<std::string> refused{};
    // Waiting nodes whose place is the one they had relative to the node they wait for (read
    // from a shot that did not save places in the world).
    std::set<std::string> relative{};
    bool operator==(const Scene&) const = default;
};

using View = std::map<std::string, std::string>; // id -> shown

class Model {
public:
    Model();

    std::map<std::string, FileState> files; // on disk, by name
    Scene scene;
    Scene saved;
    bool everSaved = false;
    // The saved shot was written before the node records saved their places in the world.
    bool savedWorldless = false;
    std::vector<Scene> undo, redo;

    // ---- What the user sees -----------------------------------------------------------------
    // Per node "x,y,z<parent#colour" (world place; parent key or "-"); "count"; "helpers" (the
    // helper names, sorted, "|"-separated); per reference "ref.<id>" "<file>/<node count>".
    View Show() const;
    // A merged save of the scene opened elsewhere: "name@x,y,z<parent name", one per node.
    std::multiset<std::string> Merged() const;
    Vec World(const std::string& key) const;
    Content ContentOf(const std::string& file) const;
    const Ref* FindRef(const std::string& id) const;
    // The reference away (unloaded), or null.
    const Ref* Away() const;
    static std::string Key(const std::string& ref, const std::string& name) {
        return ref + ":" + name;
    }
    static std::string RefOf(const std::string& key); // "" for the scene's own
    static std::string NameOf(const std::string& key);
    // A name or a key as the host shows it: without the tag that tells nodes of one name apart.
    static std::string Shown(const std::string& nameOrKey);
    // The nodes' values by their keys as shown; where several nodes show one key, they are
    // "<key>~1", "<key>~2", ... in the order of their values.
    static View Grouped(const std::multimap<std::string, std::string>& shown);
    // Whether another node of the scene shows the node's key (the user's edits leave it alone:
    // a script cannot tell the two apart by name).
    bool SharesItsName(const std::string& key) const;

    // ---- Preconditions ------------------------------------------------------------------------
    bool IsDescendant(const std::string& key, const std::string& of) const;
    // Nodes of the reference waiting for the one away, or links of the one away into it.
    bool WaitsForAway(const std::string& id) const;
    bool AwayLinksInto(const std::string& id) const;
    // Whether the reference's file is file or nests it.
    bool Uses(const Ref& r, const std::string& file) const;
    // Whether any reference's file reads a file that cannot be read.
    bool AnyUnreadable() const;
    // Whether, every node taken below the parent it will have at its reference's next load (its
    // recorded parent, else its file's), a circle holds two links of the user's or more, or
    // refusing the one link of the user's in each circle (the node then below its file's parent)
    // closes a circle again. One link is refused at the load; which of several, the rules do not
    // settle (each load refuses those whose own link closes a circle, in an order of its own).
    bool LinksCircleTwice() const;

    // ---- The user's edits (undoable) ---------------------------------------------------------
    void Move(const std::string& key, Vec world);
    void Link(const std::string& key, const std::string& parent); // "" unlinks
    void Color(const std::string& key, int color);
    void Create(const std::string& name, Vec world, const std::string& parent, int color);
    void Undo();
    void Redo();

    // ---- The files, changed in sessions of their own -----------------------------------------
    void FileMove(const std::string& file, const std::string& name, Vec world);
    void FileAdd(const std::string& file, const std::string& name, const std::string& parent,
                 Vec world, int color);
    void FileColor(const std::string& file, const std::string& name, int color);
    // Its children in the file stay where they are in the world, at the root.
    void FileDelete(const std::string& file, const std::string& name);
    void FileRename(const std::string& file, const std::string& name, const std::string& to);
    // Linked in the file where it is in the world; "" unlinks.
    void FileParent(const std::string& file, const std::string& name, const std::string& parent);
    // Each writes the file anew (a reference kept in the scene with policy 1 takes it again).
    void Damage(const std::string& file);
    void Restore(const std::string& file);
    void CopyFile(const std::string& from, const std::string& to);
    Vec FileWorld(const std::string& file, const std::string& name) const;
    static Vec WorldIn(const Content& content, const std::string& name);
    // Whether the file now holds, under another name, r's node of name as r's loads last
    // brought it (its parent's name, place in the file's world and colour all alike).
    bool HoldsRenamed(const Ref& r, const std::string& name) const;

    // ---- Reference operations (each clears the undo list, unless said) ----------------------
    // False when its file cannot be read: then nothing changes.
    bool Reload(const std::string& id);
    void ReloadAll();
    void Unload(const std::string& id, bool byActive);
    void Load(const std::string& id);
    void Remove(const std::string& id);
    void Add(const std::string& id, const std::string& file);
    void Merge(const std::string& id);
    void Duplicate(const std::string& id, const std::string& copyId);
    void Reset(const std::string& id);
    void Persist(const std::string& id, bool on, int policy); // keeps the undo list
    // Overwrite and Save As keep the undo list; nestedAway: the nested file is not there at the
    // write (moved away, or deleted), whatever the model's files say.
    void Overwrite(const std::string& id, bool nestedAway = false);
    void SaveAs(const std::string& id, const std::string& file, bool nestedAway = false);
    // What Overwrite or Save As writes of the reference.
    FileState Written(const std::string& id, bool nestedAway) const;
    void SetFile(const std::string& id, const std::string& file);
    void Save(); // keeps the undo list
    void Reopen();

private:
    using Places = std::map<std::string, Vec>; // key -> place in the world
    Ref& RefNamed(const std::string& id);
    void Push();
    void ClearUndo() { undo.clear(), redo.clear(); }
    // The user's edits of s (nodes, waiting links, what the references keep) in place of the
    // scene's.
    void TakeEdits(const Scene& s);
    Places WorldPlaces() const;
    // The reference's nodes put into the scene from its content and what it keeps. A node
    // linked to a node that is not there waits for it at its place before (or its recorded
    // place, taken in the world).
    void PutNodes(Ref& r, const Places& before = {});
    // What other references and the user linked to the reference's nodes that did not come
    // back waits for them at its place before; with forGood, it is unlinked for good instead.
    void LeftBehind(const std::string& id, const Places& before, bool forGood);
    void EraseNodes(const Ref& r);
    void LoadFromDisk(Ref& r);
    // The reference's nodes that were in the scene and are not in its content any more: where
    // they were in the world.
    void NoteGone(Ref& r, const Places& before);
    // Nodes waiting for a node that is back are linked to it again, keeping their place (in the
    // world, or relative to it for those that wait so).
    void ResolvePending();
    // The node waits for nothing any more.
    void StopWaiting(const std::string& key);
    // The parent's reference goes: the node keeps its place in the world, unlinked.
    void Unlink(const std::string& key);
    // The node's state into its reference's record; with link, its parent too (else the record
    // keeps the link it has: one that waits, or one that was refused).
    void Note(const std::string& key, bool link = true);
};

} // namespace refmodel
