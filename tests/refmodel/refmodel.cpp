/*
 * Models a scene that references node files. Model holds the files on disk (nodes, an optional
 * nested file, a version and an unreadable flag) and a scene of references whose nodes are keyed
 * "ref:name", beside the scene's own unprefixed nodes. User edits push undo snapshots and write
 * per-reference Kept records through Note. Reference operations clear undo, take world places,
 * erase and re-put a reference's nodes from its file with its records applied, park links to
 * absent parents in scene.pending, and resolve them with ResolvePending. Show and Merged render
 * what the user sees, for comparison.
 */
#include "refmodel.h"

#include <algorithm>
#include <stdexcept>

namespace refmodel {

std::string Vec::Shown() const {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
}

std::string Vec::Literal() const {
    return "[" + Shown() + "]";
}

// The files as the run makes them: "a.max" (referenced twice), "b.max" referencing "c.max".
Model::Model() {
    // Nodes are given as name to {parent, local offset, colour}, where the local offset is
    // relative to the parent.
    FileState& a = files["a.max"];
    a.nodes = {
        {"A1", {"", {0, 20, 0}, 10}}, {"A2", {"A1", {0, 5, 0}, 11}}, {"A3", {"", {30, 20, 0}, 12}}};
    FileState& b = files["b.max"];
    b.nodes = {{"B1", {"", {10, 0, 0}, 20}}, {"B2", {"B1", {0, 5, 0}, 21}}};
    b.nested = "c.max";
    FileState& c = files["c.max"];
    c.nodes = {{"C1", {"", {0, 0, 5}, 30}}, {"C2", {"C1", {5, 0, 0}, 31}}};
    // R1 and R2 both reference a.max, so the scene holds R1:A1 and R2:A1, which differ only by
    // prefix. R3 also gets c.max's nodes through b.max's nesting.
    for (const auto& [id, file] : std::vector<std::pair<std::string, std::string>>{
             {"R1", "a.max"}, {"R2", "a.max"}, {"R3", "b.max"}})
        Add(id, file);
}

// Returns the part before the first colon, or an empty string for an unprefixed scene node:
// "t7P:P1" gives "t7P", and "Kid" gives "".
std::string Model::RefOf(const std::string& key) {
    const size_t colon = key.find(':');
    return colon == std::string::npos ? "" : key.substr(0, colon);
}

// Returns the part after the first colon, or the whole key: "t7P:P1" gives "P1".
std::string Model::NameOf(const std::string& key) {
    const size_t colon = key.find(':');
    return colon == std::string::npos ? key : key.substr(colon + 1);
}

// Drops a "~" suffix from the name but keeps the prefix, so "R1:A1~2" shows as "R1:A1". An empty
// key gives "".
std::string Model::Shown(const std::string& nameOrKey) {
    const std::string ref = RefOf(nameOrKey);
    const std::string name = NameOf(nameOrKey);
    return (ref.empty() ? "" : ref + ":") + name.substr(0, name.find('~'));
}

// A key with one value stays as it is. A key held by several entries becomes key~1, key~2 and so
// on over its values sorted, so duplicates compare independently of scene order. For example, "A1"
// with values "x" and "b" gives A1~1=b and A1~2=x.
View Model::Grouped(const std::multimap<std::string, std::string>& shown) {
    View out;
    for (auto it = shown.begin(); it != shown.end();) {
        const auto range = shown.equal_range(it->first);
        std::vector<std::string> values;
        for (auto at = range.first; at != range.second; ++at)
            values.push_back(at->second);
        if (values.size() == 1) {
            out[it->first] = values.front();
        } else {
            std::sort(values.begin(), values.end());
            for (size_t i = 0; i < values.size(); ++i)
                out[it->first + "~" + std::to_string(i + 1)] = values[i];
        }
        // Jumps past every entry of this key, so each key is handled once.
        it = range.second;
    }
    return out;
}

// True when any other scene node shows the same way as this key.
bool Model::SharesItsName(const std::string& key) const {
    const std::string shown = Shown(key);
    for (const auto& [other, node] : scene.nodes)
        if (other != key && Shown(other) == shown) return true;
    return false;
}

const Ref* Model::FindRef(const std::string& id) const {
    for (const Ref& r : scene.refs)
        if (r.id == id) return &r;
    return nullptr;
}

Ref& Model::RefNamed(const std::string& id) {
    for (Ref& r : scene.refs)
        if (r.id == id) return r;
    throw std::logic_error("no reference " + id);
}

// Returns the first reference, in scene.refs order, whose nodes are not loaded. WaitsForAway and
// AwayLinksInto look only at this one.
const Ref* Model::Away() const {
    for (const Ref& r : scene.refs)
        if (!r.loaded) return &r;
    return nullptr;
}

// Sums local offsets walking up the parents. A missing parent, or a chain longer than 1000 steps,
// throws. Example: Kid was created at {0,30,0} below t7A:A2 at {20,0,0}, so its local is
// {-20,30,0} and the walk gives back {0,30,0}.
Vec Model::World(const std::string& key) const {
    Vec sum;
    std::string at = key;
    for (int depth = 0; !at.empty(); ++depth) {
        auto found = scene.nodes.find(at);
        if (found == scene.nodes.end() || depth > 1000)
            throw std::logic_error("no place for " + key + " (at " + at + ")");
        sum = sum + found->second.local;
        at = found->second.parent;
    }
    return sum;
}

// Returns the file's own nodes plus, recursively, the nested file's nodes. On a name clash the
// nested node wins because it is written later, so b.max gives B1, B2, C1 and C2. The nesting
// chain must end.
Content Model::ContentOf(const std::string& file) const {
    const FileState& f = files.at(file);
    Content out = f.nodes;
    if (!f.nested.empty())
        for (const auto& [name, node] : ContentOf(f.nested))
            out[name] = node;
    return out;
}

// Walks parents within this file's own nodes only; at() throws when a named parent is not among
// them.
Vec Model::FileWorld(const std::string& file, const std::string& name) const {
    const Content& nodes = files.at(file).nodes;
    Vec sum;
    for (std::string at = name; !at.empty(); at = nodes.at(at).parent)
        sum = sum + nodes.at(at).local;
    return sum;
}

// Does the same walk as FileWorld, over given content such as ContentOf's, which includes nested
// nodes.
Vec Model::WorldIn(const Content& content, const std::string& name) {
    Vec sum;
    for (std::string at = name; !at.empty(); at = content.at(at).parent)
        sum = sum + content.at(at).local;
    return sum;
}

// True when the file now holds, under another shown name, a node that matches what was marked for
// name at the last load. A match needs the same shown parent, the same colour and the same world
// place within the content. A name never marked gives false.
bool Model::HoldsRenamed(const Ref& r, const std::string& name) const {
    const auto mark = r.marks.find(name);
    if (mark == r.marks.end()) return false;
    const Content now = ContentOf(r.file);
    for (const auto& [other, node] : now)
        if (Shown(other) != Shown(name) && Shown(node.parent) == Shown(mark->second.parent) &&
            node.color == mark->second.color && WorldIn(now, other) == mark->second.local)
            return true;
    return false;
}

// True if of is key itself or any ancestor of it. Every parent on the chain must exist in the
// scene, or at() throws.
bool Model::IsDescendant(const std::string& key, const std::string& of) const {
    for (std::string at = key; !at.empty(); at = scene.nodes.at(at).parent)
        if (at == of) return true;
    return false;
}

// True if a node of reference id waits for a node of the first away reference.
bool Model::WaitsForAway(const std::string& id) const {
    const Ref* away = Away();
    if (!away) return false;
    for (const auto& [child, parent] : scene.pending)
        if (RefOf(child) == id && RefOf(parent) == away->id) return true;
    return false;
}

// True if the away reference's records link one of its nodes below a node of id.
bool Model::AwayLinksInto(const std::string& id) const {
    const Ref* away = Away();
    if (!away) return false;
    for (const auto& [name, kept] : away->kept)
        if (kept.linked && RefOf(kept.parent) == id) return true;
    return false;
}

// True if file is the reference's own file or any file on its nesting chain.
bool Model::Uses(const Ref& r, const std::string& file) const {
    for (std::string at = r.file; !at.empty(); at = files.at(at).nested)
        if (at == file) return true;
    return false;
}

bool Model::AnyUnreadable() const {
    for (const auto& [name, file] : files)
        if (file.unreadable) return true;
    return false;
}

// Predicts the link each node will have after loading. Referenced nodes take their recorded link
// when one is marked linked, otherwise the file's link; scene nodes keep their own. The result is
// true when any circle holds two or more user links. A circle with exactly one user link has that
// link replaced by the file's, and true then follows only if circles remain afterwards.
bool Model::LinksCircleTwice() const {
    // key -> the parent it will have, and whether that link is the user's; the file's parent.
    std::map<std::string, std::pair<std::string, bool>> above;
    std::map<std::string, std::string> fileParent;
    for (const auto& [key, node] : scene.nodes)
        if (RefOf(key).empty()) above[key] = {node.parent, !node.parent.empty()};
    for (const Ref& r : scene.refs) {
        for (const auto& [name, file] : ContentOf(r.file)) {
            const std::string key = Key(r.id, name);
            fileParent[key] = file.parent.empty() ? "" : Key(r.id, file.parent);
            // A node waiting for its parent gives its link up when it would close a circle.
            if (scene.pending.count(key)) {
                above[key] = {"", false};
                continue;
            }
            auto kept = r.kept.find(name);
            if (kept != r.kept.end() && kept->second.linked)
                above[key] = {kept->second.parent, !kept->second.parent.empty()};
            else
                above[key] = {fileParent[key], false};
        }
    }
    // The circles: each as the nodes on it, found walking up from every node.
    auto circles = [&] {
        std::vector<std::vector<std::string>> out;
        std::set<std::string> seen;
        for (const auto& [start, link] : above) {
            std::vector<std::string> path;
            std::map<std::string, size_t> at;
            std::string key = start;
            // The walk stops at a root, at a key with no entry, at a key already on this path, or
            // at one reached from an earlier start. Each node is therefore walked once in all.
            while (!key.empty() && above.count(key) && !at.count(key) && !seen.count(key)) {
                at[key] = path.size();
                path.push_back(key);
                key = above.at(key).first;
            }
            seen.insert(path.begin(), path.end());
            // Only a stop on the current path closes a circle, and its members run from where that
            // key first appeared. For example, path X,Y,Z with Z's parent Y gives the circle Y,Z.
            if (!key.empty() && at.count(key))
                out.emplace_back(path.begin() + static_cast<long>(at[key]), path.end());
        }
        return out;
    };
    const std::vector<std::vector<std::string>> first = circles();
    for (const std::vector<std::string>& circle : first) {
        std::vector<std::string> users;
        for (const std::string& key : circle)
            if (above.at(key).second) users.push_back(key);
        if (users.size() >= 2) return true;
        // The one link of the user's is refused: the node goes below its file's parent.
        if (users.size() == 1 && fileParent.count(users.front()))
            above[users.front()] = {fileParent.at(users.front()), false};
    }
    // A circle with no user link is never changed, so it also makes the second search non-empty.
    return !first.empty() && !circles().empty();
}

// ---- What the user sees ------------------------------------------------------------------------

View Model::Show() const {
    // Each node maps its shown name to "world<parent#colour", with "-" when there is no parent.
    // Names shared once ~ suffixes are dropped get split by Grouped.
    std::multimap<std::string, std::string> nodes;
    for (const auto& [key, node] : scene.nodes)
        nodes.emplace(Shown(key), World(key).Shown() + "<" +
                                      (node.parent.empty() ? "-" : Shown(node.parent)) + "#" +
                                      std::to_string(node.color));
    View v = Grouped(nodes);
    v["count"] = std::to_string(scene.nodes.size());
    std::vector<std::string> ids;
    for (const Ref& r : scene.refs) {
        ids.push_back(r.id);
        // An unloaded reference counts 0 nodes; a loaded one counts its content as last read from
        // disk, not its nodes in the scene.
        v["ref." + r.id] =
            r.file + "/" + std::to_string(r.loaded ? r.content.size() : static_cast<size_t>(0));
    }
    // Ids are sorted and joined with "|", so the order of scene.refs does not show.
    std::sort(ids.begin(), ids.end());
    std::string helpers;
    for (const std::string& id : ids)
        helpers += (helpers.empty() ? "" : "|") + id;
    v["helpers"] = helpers;
    return v;
}

// Works like Show but without reference prefixes or colours, in a multiset. It can therefore be
// compared with a scene whose references were merged, where the prefixes are gone.
std::multiset<std::string> Model::Merged() const {
    std::multiset<std::string> out;
    for (const auto& [key, node] : scene.nodes)
        out.insert(Shown(NameOf(key)) + "@" + World(key).Shown() + "<" +
                   (node.parent.empty() ? "-" : Shown(NameOf(node.parent))));
    return out;
}

// ---- The user's edits --------------------------------------------------------------------------

void Model::Push() {
    // Snapshots the whole scene before an edit, and any new edit drops the redo list.
    undo.push_back(scene);
    redo.clear();
}

// Copies the node's present state into its reference's record, but only the parts the record
// already marks as changed by the user. Unprefixed scene nodes have no record. The parent is
// copied only when link is true.
void Model::Note(const std::string& key, bool link) {
    const std::string id = RefOf(key);
    if (id.empty()) return;
    const Node& node = scene.nodes.at(key);
    Kept& kept = RefNamed(id).kept[NameOf(key)];
    // A node whose recorded link was refused stands where the user last saw it: the place it
    // keeps is relative to the refused parent, and stays so until the user moves or links it.
    if (kept.moved && (link || !scene.refused.count(key))) kept.local = node.local;
    if (kept.linked && link) kept.parent = node.parent;
    if (kept.colored) kept.color = node.color;
}

void Model::Move(const std::string& key, Vec world) {
    // The world place is turned into an offset from the present parent. For example, t7A:A1, which
    // has no parent, moved to {0,0,10} gets local {0,0,10}.
    Push();
    Node& node = scene.nodes.at(key);
    node.local = world - (node.parent.empty() ? Vec{} : World(node.parent));
    // Moved while it waits, it waits where the user put it in the world; so do the scene's own
    // nodes that wait for the same node (one mark holds them).
    auto waits = scene.pending.find(key);
    if (waits != scene.pending.end() && RefOf(key).empty())
        for (const auto& [other, parent] : scene.pending)
            if (RefOf(other).empty() && parent == waits->second) scene.relative.erase(other);
    // Without the relative mark, ResolvePending keeps this world place instead of treating the
    // offset as relative to the parent.
    scene.relative.erase(key);
    if (!RefOf(key).empty()) RefNamed(RefOf(key)).kept[NameOf(key)].moved = true;
    // A node whose link was refused, moved by the user, stays where the user put it.
    const bool settles = scene.refused.erase(key) != 0;
    // The recorded parent is rewritten only when a refusal was settled by this move.
    Note(key, settles);
}

void Model::Link(const std::string& key, const std::string& parent) {
    Push();
    // The world place is taken before the parent changes, so the node stays put in the world and
    // its local becomes that place minus the new parent's.
    const Vec world = World(key);
    Node& node = scene.nodes.at(key);
    node.parent = parent;
    node.local = world - (parent.empty() ? Vec{} : World(parent));
    // An explicit link replaces any waiting one.
    StopWaiting(key);
    scene.refused.erase(key);
    if (!RefOf(key).empty()) {
        Kept& kept = RefNamed(RefOf(key)).kept[NameOf(key)];
        // A link also marks the node moved, because its local offset changed with the new parent.
        kept.moved = kept.linked = true;
    }
    Note(key);
}

void Model::Color(const std::string& key, int color) {
    Push();
    scene.nodes.at(key).color = color;
    if (!RefOf(key).empty()) RefNamed(RefOf(key)).kept[NameOf(key)].colored = true;
    // A colour change never rewrites the recorded parent.
    Note(key, false);
}

void Model::Create(const std::string& name, Vec world, const std::string& parent, int color) {
    Push();
    // Creates an unprefixed scene node, so it has no record. An existing node of the same name is
    // replaced.
    scene.nodes[name] = {parent, world - (parent.empty() ? Vec{} : World(parent)), color};
}

// Restores nodes, waits, refusals and relative marks from the snapshot but keeps the present
// references with their loaded state and content. Records are taken only for references present in
// both.
void Model::TakeEdits(const Scene& s) {
    scene.nodes = s.nodes;
    scene.pending = s.pending;
    scene.refused = s.refused;
    scene.relative = s.relative;
    for (Ref& r : scene.refs)
        for (const Ref& old : s.refs)
            if (old.id == r.id) r.kept = old.kept, r.lastWorld = old.lastWorld;
}

void Model::Undo() {
    if (undo.empty()) return;
    redo.push_back(scene);
    // The present scene goes onto redo before the snapshot replaces it. With an empty undo list
    // nothing happens.
    TakeEdits(undo.back());
    undo.pop_back();
}

void Model::Redo() {
    if (redo.empty()) return;
    undo.push_back(scene);
    TakeEdits(redo.back());
    redo.pop_back();
}

// ---- The files ---------------------------------------------------------------------------------

void Model::FileMove(const std::string& file, const std::string& name, Vec world) {
    FileState& f = files.at(file);
    FileNode& node = f.nodes.at(name);
    // The offset is computed within the file's own nodes. Every file edit bumps the version, which
    // Reopen compares with a reference's loaded version.
    node.local = world - (node.parent.empty() ? Vec{} : FileWorld(file, node.parent));
    ++f.version;
}

void Model::FileAdd(const std::string& file, const std::string& name, const std::string& parent,
                    Vec world, int color) {
    FileState& f = files.at(file);
    f.nodes[name] = {parent, world - (parent.empty() ? Vec{} : FileWorld(file, parent)), color};
    ++f.version;
}

void Model::FileColor(const std::string& file, const std::string& name, int color) {
    FileState& f = files.at(file);
    f.nodes.at(name).color = color;
    ++f.version;
}

void Model::FileDelete(const std::string& file, const std::string& name) {
    FileState& f = files.at(file);
    // Children of the deleted node become roots at their world place, which is computed before the
    // erase.
    for (auto& [child, node] : f.nodes)
        if (node.parent == name) node.local = FileWorld(file, child), node.parent.clear();
    f.nodes.erase(name);
    ++f.version;
}

void Model::FileRename(const std::string& file, const std::string& name, const std::string& to) {
    FileState& f = files.at(file);
    // Children are repointed first. Renaming to a name already present overwrites that node.
    for (auto& [child, node] : f.nodes)
        if (node.parent == name) node.parent = to;
    f.nodes[to] = f.nodes.at(name);
    f.nodes.erase(name);
    ++f.version;
}

void Model::FileParent(const std::string& file, const std::string& name,
                       const std::string& parent) {
    FileState& f = files.at(file);
    // The world place is taken before the parent changes, so the node stays put within the file.
    const Vec world = FileWorld(file, name);
    FileNode& node = f.nodes.at(name);
    node.parent = parent;
    node.local = world - (parent.empty() ? Vec{} : FileWorld(file, parent));
    ++f.version;
}

void Model::Damage(const std::string& file) {
    // An unreadable file makes Reload fail and makes Reopen treat the references using it as away.
    files.at(file).unreadable = true;
    ++files.at(file).version;
}

void Model::Restore(const std::string& file) {
    files.at(file).unreadable = false;
    ++files.at(file).version;
}

void Model::CopyFile(const std::string& from, const std::string& to) {
    files[to] = files.at(from);
    // The copy starts at version 0 and keeps the source's nesting and unreadable flag.
    files[to].version = 0;
}

// ---- Reference operations ----------------------------------------------------------------------

void Model::LoadFromDisk(Ref& r) {
    // Marks record each node's parent, world place within the content and colour as found;
    // HoldsRenamed compares against them.
    r.content = ContentOf(r.file);
    for (const auto& [name, node] : r.content)
        r.marks[name] = {node.parent, WorldIn(r.content, name), node.color};
    // nestedNames holds all nodes reachable through the nested file. Written uses it to decide
    // whether the nesting can be kept.
    r.nestedNames.clear();
    const std::string& nested = files.at(r.file).nested;
    r.nestedFile = nested;
    if (!nested.empty())
        for (const auto& [name, node] : ContentOf(nested))
            r.nestedNames.insert(name);
    r.loadedVersion = files.at(r.file).version;
}

void Model::NoteGone(Ref& r, const Places& before) {
    // A node of r seen before but absent from the new content keeps its last world place in
    // goneWorld, for when it comes back and has to wait.
    for (const auto& [key, place] : before)
        if (RefOf(key) == r.id && !r.content.count(NameOf(key))) r.goneWorld[NameOf(key)] = place;
}

Model::Places Model::WorldPlaces() const {
    Places out;
    for (const auto& [key, node] : scene.nodes)
        out[key] = World(key);
    return out;
}

// Builds r's scene nodes from its content with its records applied. It then refuses recorded links
// that close a circle, and finally parks nodes whose parent is absent in pending. before maps keys
// to the world places seen before the load.
void Model::PutNodes(Ref& r, const Places& before) {
    for (const auto& [name, file] : r.content) {
        const std::string key = Key(r.id, name);
        // A file parent is prefixed with the reference id, and the offset is the file's.
        Node node{file.parent.empty() ? "" : Key(r.id, file.parent), file.local, file.color};
        auto kept = r.kept.find(name);
        if (kept != r.kept.end()) {
            if (kept->second.colored) node.color = kept->second.color;
            if (kept->second.linked) node.parent = kept->second.parent;
            if (kept->second.moved) node.local = kept->second.local;
        }
        // A node waiting for its parent stays where it was in the world.
        if (scene.pending.count(key)) node.parent.clear();
        scene.nodes[key] = node;
    }
    // A recorded link that would close a circle, each node taken below its recorded parent (the
    // file linked the parent below the node meanwhile): refused, the file's link stands, the node
    // stands where the user last saw it in the world (as the file has it when never seen), and
    // its record keeps the link for a later load.
    std::vector<std::string> refused;
    for (const auto& [name, file] : r.content) {
        const std::string key = Key(r.id, name);
        auto kept = r.kept.find(name);
        if (kept == r.kept.end() || !kept->second.linked || scene.pending.count(key)) continue;
        int depth = 0;
        // Walks up from the recorded parent, and reaching the node itself means a circle. A
        // missing node ends the walk, and 1000 steps bound it.
        for (std::string at = scene.nodes.at(key).parent; !at.empty() && depth < 1000; ++depth) {
            if (at == key) {
                refused.push_back(name);
                break;
            }
            auto found = scene.nodes.find(at);
            at = found == scene.nodes.end() ? "" : found->second.parent;
        }
    }
    // Refusals of r are recomputed on every load, so a link that no longer closes a circle is
    // accepted again.
    for (const auto& [name, file] : r.content)
        scene.refused.erase(Key(r.id, name));
    for (const std::string& name : refused) {
        const FileNode& file = r.content.at(name);
        scene.refused.insert(Key(r.id, name));
        Node& node = scene.nodes.at(Key(r.id, name));
        // The file's link and offset stand. The record is not touched, so it still holds the
        // refused link.
        node.parent = file.parent.empty() ? "" : Key(r.id, file.parent);
        node.local = file.local;
    }
    // Placed from the top down: one below another refused node stands where it was seen too.
    auto depth = [&](const std::string& key) {
        int d = 0;
        for (std::string at = scene.nodes.at(key).parent; !at.empty() && d < 1000; ++d) {
            auto found = scene.nodes.find(at);
            at = found == scene.nodes.end() ? "" : found->second.parent;
        }
        return d;
    };
    // Sorting by depth places parents before children, so each child's World uses its parent's
    // corrected place.
    std::sort(refused.begin(), refused.end(), [&](const std::string& a, const std::string& b) {
        return depth(Key(r.id, a)) < depth(Key(r.id, b));
    });
    for (const std::string& name : refused) {
        const std::string key = Key(r.id, name);
        auto was = before.find(key);
        // A node never seen before keeps the file's offset.
        if (was == before.end()) continue;
        Node& node = scene.nodes.at(key);
        node.local = was->second - (node.parent.empty() ? Vec{} : World(node.parent));
    }
    // A recorded parent that is not there (gone from its file, or away): the node waits for it
    // at its place before, and its record keeps that place.
    for (const auto& [name, file] : r.content) {
        const std::string key = Key(r.id, name);
        Node& node = scene.nodes.at(key);
        // Nothing waits when the node has no parent or its parent is present.
        if (node.parent.empty() || scene.nodes.count(node.parent)) continue;
        // A node back in the file stands where the user last saw it.
        auto was = before.find(key);
        auto gone = r.goneWorld.find(name);
        scene.pending[key] = node.parent;
        node.parent.clear();
        // The place seen before wins, then the gone place. Otherwise the present local offset,
        // recorded or from the file, is taken as the world place.
        if (was != before.end())
            node.local = was->second;
        else if (gone != r.goneWorld.end())
            node.local = gone->second;
        // The record's place follows, while its recorded parent stays.
        r.kept[name].local = node.local;
    }
}

// Handles nodes outside id that are linked to a node of id no longer in the scene. Each becomes a
// root at its world place before, or at its local offset when unseen. When forGood is false, the
// node waits in pending and keeps its recorded link. When forGood is true, it is recorded through
// Note instead, and waits from other nodes to vanished nodes of id are dropped.
void Model::LeftBehind(const std::string& id, const Places& before, bool forGood) {
    for (auto& [key, node] : scene.nodes) {
        if (RefOf(key) == id || RefOf(node.parent) != id || scene.nodes.count(node.parent))
            continue;
        const std::string parent = node.parent;
        auto was = before.find(key);
        const Vec world = was != before.end() ? was->second : node.local;
        node.parent.clear();
        node.local = world;
        const std::string owner = RefOf(key);
        if (forGood) {
            Note(key);
        } else {
            scene.pending[key] = parent;
            // The record keeps the link: only the place changes.
            if (!owner.empty()) RefNamed(owner).kept[NameOf(key)].local = node.local;
        }
    }
    if (!forGood) return;
    for (auto it = scene.pending.begin(); it != scene.pending.end();) {
        if (RefOf(it->second) != id || RefOf(it->first) == id || scene.nodes.count(it->second)) {
            ++it;
            continue;
        }
        const std::string key = it->first;
        it = scene.pending.erase(it);
        scene.relative.erase(key);
        // Its record is unlinked for good; a node that is away keeps its recorded place.
        if (scene.nodes.count(key))
            Note(key);
        else if (!RefOf(key).empty())
            RefNamed(RefOf(key)).kept[NameOf(key)].parent.clear();
    }
}

void Model::EraseNodes(const Ref& r) {
    // Drops r's refusals and nodes, while waiting links and records stay.
    for (auto it = scene.refused.begin(); it != scene.refused.end();)
        it = RefOf(*it) == r.id ? scene.refused.erase(it) : std::next(it);
    for (auto it = scene.nodes.begin(); it != scene.nodes.end();)
        it = RefOf(it->first) == r.id ? scene.nodes.erase(it) : std::next(it);
}

void Model::ResolvePending() {
    for (auto it = scene.pending.begin(); it != scene.pending.end();) {
        const auto& [child, parent] = *it;
        // A link waits on while either end is absent.
        if (!scene.nodes.count(child) || !scene.nodes.count(parent)) {
            ++it;
            continue;
        }
        const std::string key = child, to = parent;
        it = scene.pending.erase(it);
        // A relative node keeps its local offset as the offset below the new parent. Any other
        // node keeps its world place: a child at {0,30,0} going below a parent at {20,0,0} gets
        // local {-20,30,0}.
        const bool relative = scene.relative.erase(key) != 0;
        // Linked below its parent it would close a circle (the user linked the parent's new
        // ancestors below it meanwhile): the link is given up, the node stays where it is.
        if (IsDescendant(to, key)) {
            // The wait was already erased, so this link is not tried again.
            Note(key);
            continue;
        }
        const Vec world = World(key);
        Node& node = scene.nodes.at(key);
        node.parent = to;
        if (!relative) node.local = world - World(to);
        Note(key);
    }
}

void Model::StopWaiting(const std::string& key) {
    scene.pending.erase(key);
    scene.relative.erase(key);
}

void Model::Unlink(const std::string& key) {
    // The world place is taken before the parent is cleared, so the node does not move.
    const Vec world = World(key);
    Node& node = scene.nodes.at(key);
    node.parent.clear();
    node.local = world;
    Note(key);
}

bool Model::Reload(const std::string& id) {
    Ref& r = RefNamed(id);
    // Returns false, leaving the scene untouched, when any file on the nesting chain is
    // unreadable.
    for (std::string at = r.file; !at.empty(); at = files.at(at).nested)
        if (files.at(at).unreadable) return false;
    // Undo is cleared because its snapshots would hold the old nodes of this reference.
    ClearUndo();
    const Places before = WorldPlaces();
    EraseNodes(r);
    LoadFromDisk(r);
    NoteGone(r, before);
    PutNodes(r, before);
    LeftBehind(id, before, false);
    ResolvePending();
    return true;
}

void Model::ReloadAll() {
    // Ids are copied first, and the result of each Reload is ignored.
    std::vector<std::string> ids;
    for (const Ref& r : scene.refs)
        ids.push_back(r.id);
    for (const std::string& id : ids)
        Reload(id);
}

void Model::Unload(const std::string& id, bool byActive) {
    // Nodes outside id linked to its nodes wait for their parents at their world place. The
    // reference's own world places go to lastWorld, so Load and Reopen can place them back.
    ClearUndo();
    Ref& r = RefNamed(id);
    std::vector<std::string> children;
    for (const auto& [key, node] : scene.nodes)
        if (RefOf(key) != id && RefOf(node.parent) == id) children.push_back(key);
    for (const std::string& key : children) {
        scene.pending[key] = scene.nodes.at(key).parent;
        // The record keeps the link: only the place changes.
        const Vec world = World(key);
        Node& node = scene.nodes.at(key);
        node.parent.clear();
        node.local = world;
        if (!RefOf(key).empty()) RefNamed(RefOf(key)).kept[NameOf(key)].local = world;
    }
    r.lastWorld.clear();
    for (const auto& [key, node] : scene.nodes)
        if (RefOf(key) == id) r.lastWorld[NameOf(key)] = World(key);
    EraseNodes(r);
    r.loaded = false;
    r.inactive = byActive;
}

void Model::Load(const std::string& id) {
    ClearUndo();
    Ref& r = RefNamed(id);
    LoadFromDisk(r);
    Places before;
    // lastWorld from Unload serves as the places seen before, so refused or waiting nodes return
    // where they were seen.
    for (const auto& [name, place] : r.lastWorld)
        before[Key(id, name)] = place;
    // A node the file no longer has comes back, at a later load, where the user last saw it.
    NoteGone(r, before);
    PutNodes(r, before);
    r.loaded = true;
    r.inactive = false;
    ResolvePending();
}

void Model::Remove(const std::string& id) {
    ClearUndo();
    const Ref r = RefNamed(id);
    std::vector<std::string> children;
    for (const auto& [key, node] : scene.nodes)
        if (RefOf(key) != id && RefOf(node.parent) == id) children.push_back(key);
    // Waits from other nodes to id's nodes become plain unlinks, and waits of id's own nodes
    // simply go.
    for (auto it = scene.pending.begin(); it != scene.pending.end();) {
        if (RefOf(it->second) == id && RefOf(it->first) != id) children.push_back(it->first);
        const bool goes = RefOf(it->second) == id || RefOf(it->first) == id;
        if (goes) scene.relative.erase(it->first);
        it = goes ? scene.pending.erase(it) : std::next(it);
    }
    // What was linked to the reference's nodes stays where it is in the world, unlinked.
    for (const std::string& key : children) {
        if (scene.nodes.count(key)) Unlink(key);
        // Records of other references drop the parent too, so a later load does not link to a
        // removed node.
        if (!RefOf(key).empty()) RefNamed(RefOf(key)).kept[NameOf(key)].parent.clear();
    }
    EraseNodes(r);
    scene.refs.erase(std::find(scene.refs.begin(), scene.refs.end(), r));
}

void Model::Add(const std::string& id, const std::string& file) {
    ClearUndo();
    Ref r;
    r.id = id;
    r.file = file;
    LoadFromDisk(r);
    scene.refs.push_back(r);
    // The stored copy is passed, not the local r, because PutNodes writes into the record it gets.
    // No places are given, so the file's offsets stand.
    PutNodes(scene.refs.back());
}

void Model::Merge(const std::string& id) {
    // Turns id's nodes into scene nodes by stripping the prefix wherever a key, a parent or a
    // record names it, then drops the reference. A stripped name equal to an existing name is
    // settled by map order.
    ClearUndo();
    auto plain = [&](std::string& key) {
        if (RefOf(key) == id) key = NameOf(key);
    };
    std::map<std::string, Node> nodes;
    for (const auto& [key, node] : scene.nodes) {
        std::string newKey = key;
        Node newNode = node;
        plain(newKey);
        plain(newNode.parent);
        nodes[newKey] = newNode;
    }
    scene.nodes = nodes;
    for (auto it = scene.refused.begin(); it != scene.refused.end();)
        it = RefOf(*it) == id ? scene.refused.erase(it) : std::next(it);
    // A waiting link to a node of the reference that is not there waits for nothing any more.
    for (auto it = scene.pending.begin(); it != scene.pending.end();) {
        if (RefOf(it->first) != id && RefOf(it->second) != id) {
            ++it;
            continue;
        }
        const std::string key = it->first;
        it = scene.pending.erase(it);
        scene.relative.erase(key);
        // Other references' records drop the parent whose wait was cut.
        if (RefOf(key) != id && !RefOf(key).empty())
            RefNamed(RefOf(key)).kept[NameOf(key)].parent.clear();
    }
    for (Ref& other : scene.refs)
        for (auto& [name, kept] : other.kept)
            plain(kept.parent);
    scene.refs.erase(std::find(scene.refs.begin(), scene.refs.end(), RefNamed(id)));
}

void Model::Duplicate(const std::string& id, const std::string& copyId) {
    // Copies the original's records, with recorded parents inside id pointed at copyId, and reads
    // the file again.
    ClearUndo();
    Ref copy = RefNamed(id);
    copy.id = copyId;
    for (auto& [name, kept] : copy.kept)
        if (RefOf(kept.parent) == id) kept.parent = Key(copyId, NameOf(kept.parent));
    LoadFromDisk(copy);
    // The copy's nodes start where the original's are.
    Places before;
    for (const auto& [key, place] : WorldPlaces())
        if (RefOf(key) == id) before[Key(copyId, NameOf(key))] = place;
    std::vector<std::pair<std::string, std::string>> waiting;
    for (const auto& [child, parent] : scene.pending)
        if (RefOf(child) == id) {
            // Waits of the original are repeated for the copy, aimed at the copy's node when the
            // parent lies inside id.
            waiting.emplace_back(Key(copyId, NameOf(child)),
                                 RefOf(parent) == id ? Key(copyId, NameOf(parent)) : parent);
            // The relative mark is copied along with the wait.
            if (scene.relative.count(child)) scene.relative.insert(waiting.back().first);
        }
    for (const auto& [child, parent] : waiting)
        scene.pending[child] = parent;
    scene.refs.push_back(copy);
    PutNodes(scene.refs.back(), before);
    ResolvePending();
}

void Model::Reset(const std::string& id) {
    // Drops records, gone places and id's own waits, and reloads with no places given so the
    // file's offsets stand. Nodes linked to nodes that did not come back are then unlinked for
    // good.
    ClearUndo();
    Ref& r = RefNamed(id);
    r.kept.clear();
    r.goneWorld.clear();
    for (auto it = scene.pending.begin(); it != scene.pending.end();) {
        if (RefOf(it->first) == id) scene.relative.erase(it->first);
        it = RefOf(it->first) == id ? scene.pending.erase(it) : std::next(it);
    }
    const Places before = WorldPlaces();
    EraseNodes(r);
    LoadFromDisk(r);
    PutNodes(r);
    // The reset drops the records: what was linked to a node that did not come back stays.
    LeftBehind(id, before, true);
    ResolvePending();
}

void Model::Persist(const std::string& id, bool on, int policy) {
    Ref& r = RefNamed(id);
    r.persist = on;
    r.policy = policy;
}

FileState Model::Written(const std::string& id, bool nestedAway) const {
    // FindRef is dereferenced without a check, so id must name a reference.
    const Ref& r = *FindRef(id);
    // Starts from the file's state and replaces its nodes with r's scene nodes. The version
    // becomes the file's plus one and the unreadable flag is cleared.
    FileState f = files.at(r.file);
    // The file nested as the reference last loaded it (or as its last write left it) stays a
    // reference unless the user changed its nodes or their links, or it is not there to be
    // referenced.
    f.nested = r.nestedFile;
    bool flatten = nestedAway;
    // Flattening is forced by nestedAway or by any unreadable file on the nesting chain.
    for (std::string at = f.nested; !at.empty(); at = files.at(at).nested)
        flatten = flatten || files.at(at).unreadable;
    // Any user change recorded for a nested node also forces flattening.
    for (const std::string& name : r.nestedNames) {
        auto kept = r.kept.find(name);
        if (kept != r.kept.end() &&
            (kept->second.moved || kept->second.linked || kept->second.colored))
            flatten = true;
    }
    for (const auto& [key, node] : scene.nodes) {
        if (RefOf(key) != id || node.parent.empty()) continue;
        const bool nested = r.nestedNames.count(NameOf(key)) != 0;
        const bool above = RefOf(node.parent) == id && r.nestedNames.count(NameOf(node.parent));
        // So does any link crossing between own and nested nodes, such as an own node below a
        // nested one.
        if (nested != above) flatten = true;
    }
    Content written;
    for (const auto& [key, node] : scene.nodes) {
        // When not flattened, nested nodes are left to the nested file; when flattened, all nodes
        // are written.
        if (RefOf(key) != id || (!flatten && r.nestedNames.count(NameOf(key)))) continue;
        // A parent in another reference or in the scene is not written, so the node becomes a root
        // that keeps its local offset.
        const bool inside =
            RefOf(node.parent) == id && (flatten || !r.nestedNames.count(NameOf(node.parent)));
        written[NameOf(key)] = {inside ? NameOf(node.parent) : "", node.local, node.color};
    }
    f.nodes = written;
    if (flatten) f.nested.clear();
    f.unreadable = false;
    ++f.version;
    return f;
}

void Model::Overwrite(const std::string& id, bool nestedAway) {
    Ref& r = RefNamed(id);
    files[r.file] = Written(id, nestedAway);
    // Written as plain nodes, the nested content is the reference's own from now on.
    if (files[r.file].nested.empty()) r.nestedNames.clear(), r.nestedFile.clear();
}

void Model::SaveAs(const std::string& id, const std::string& file, bool nestedAway) {
    FileState written = Written(id, nestedAway);
    // The version restarts at 0, as in CopyFile.
    written.version = 0;
    files[file] = written;
}

void Model::SetFile(const std::string& id, const std::string& file) {
    RefNamed(id).file = file;
    // The result of Reload is ignored. When the new file is unreadable, the old nodes stay while
    // the reference names the new file.
    Reload(id);
}

void Model::Save() {
    saved = scene;
    everSaved = true;
    // With this false, Reopen takes world places from the saved scene.
    savedWorldless = false;
}

void Model::Reopen() {
    // The snapshot comes back with the references' records, loaded state and loaded versions as
    // they were saved.
    scene = saved;
    ClearUndo();
    // Where the user last saw each node: in the saved scene, or before its reference went away.
    // A shot that did not save places in the world knows only each node's place relative to its
    // parent: what waits for its parent waits at that place.
    Places before = savedWorldless ? Places{} : WorldPlaces();
    for (const Ref& r : scene.refs)
        if (!r.loaded)
            for (const auto& [name, place] : r.lastWorld)
                before[Key(r.id, name)] = place;
    for (Ref& r : scene.refs) {
        bool unreadable = false;
        for (std::string at = r.file; !at.empty(); at = files.at(at).nested)
            unreadable = unreadable || files.at(at).unreadable;
        // What the scene holds of a reference kept in it stays while its file cannot be read.
        const bool keep = r.loaded && r.persist &&
                          (unreadable || r.policy == 2 ||
                           (r.policy == 1 && files.at(r.file).version == r.loadedVersion));
        if (keep) continue;
        const Places& was = before;
        if (unreadable) {
            // Away: what is linked to its nodes waits for them where it is.
            r.lastWorld.clear();
            for (const auto& [key, place] : before)
                if (RefOf(key) == r.id) r.lastWorld[NameOf(key)] = place;
            EraseNodes(r);
            r.loaded = false;
            r.inactive = false;
            // Nodes outside the reference that were linked to its nodes wait for them.
            LeftBehind(r.id, was, false);
            continue;
        }
        EraseNodes(r);
        LoadFromDisk(r);
        NoteGone(r, was);
        PutNodes(r, was);
        r.loaded = true;
        r.inactive = false;
    }
    // Once every reference is in, nodes linked to any reference's vanished nodes wait.
    for (const Ref& r : scene.refs)
        LeftBehind(r.id, before, false);
    if (savedWorldless)
        for (const auto& [child, parent] : scene.pending)
            scene.relative.insert(child);
    ResolvePending();
}

} // namespace refmodel
