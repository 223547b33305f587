// A seeded run of user steps against maxhost at the level of references, each step checked
// against the model of what the user expects (refmodel.h): a shot referencing "a.max" twice and
// "b.max" (which references "c.max"); the user's moves, links (within a reference, across
// references, of the user's own nodes below referenced ones), colours and new nodes, undone and
// redone; the files changed in sessions of their own; reload of one and of all, unload and load
// (by Unload and by Active), remove and add, merge, duplicate, reset, Persist in Scene with each
// policy, the file name changed to a copy and back, save and reopen, and merged saves opened by
// another process. After every step the whole scene is read and compared with the model.
//
// As in the record-level test (tests/model/), each host session is one maxhost process, a file
// change is made by a process of its own, and a failure prints the replay line: the same seed
// with --steps set to the failing step. --without leaves out kinds of steps.
#include "../model/run.h"
#include "../model/script.h"
#include "refmodel.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using model::Fail;
using model::Quote;

namespace refmodel {
namespace {

struct Options : model::Host {
    unsigned seed = 1;
    int steps = 70;
    std::vector<std::string> without; // kinds of steps left out
};

const char* const kKinds =
    "move link linkunder crosslink unlink color create undo redo file reload reloadall unload "
    "inactive "
    "load remove add merge duplicate reset persist filename save merged mergedaway reopen";

struct Merged {
    std::string file;
    std::multiset<std::string> expected;
    std::string away; // the reference left out, "" for none
    std::string awayFile;
};

struct Step {
    int number = 0;
    std::string kind;
    std::string label;
    std::string script;
    View expected;
    bool merged = false;
    Merged save;
};

struct Seen {
    View view;
    std::vector<std::string> other; // listener lines: errors, messages
    bool reached = false;
};

const char* const kPrelude = R"(-- Written by the reference model test: what every session shares.
fn check cond what = if not cond do throw ("check failed: " + what)
fn rnd x = (floor (x + 0.5)) as integer
fn pt p = (rnd p.x) as string + "," + (rnd p.y) as string + "," + (rnd p.z) as string
fn show id v = format "=% %\n" id v
-- A reference by its helper's name; its index among the references.
fn H id = (
    local found = for h in Torvanes.GetAllTorvanes() where h.name == id collect h
    if found.count != 1 do throw ("helpers named " + id + ": " + found.count as string)
    found[1]
)
fn HI id = findItem (Torvanes.GetAllTorvanes()) (H id)
-- A node of a reference; a node of the scene's own.
fn RN id name = (
    local found = for n in (H id).GetNodes() where n.name == name collect n
    if found.count != 1 do throw ("nodes of " + id + " named " + name + ": " + found.count as string)
    found[1]
)
fn owned = (
    local all = #()
    for h in Torvanes.GetAllTorvanes() do join all (h.GetNodes())
    all
)
fn PN name = (
    local refNodes = owned()
    local found = for o in objects where o.name == name and classOf o != TorvanesHelper and \
        (findItem refNodes o) == 0 collect o
    if found.count != 1 do throw ("nodes of the scene named " + name + ": " + found.count as string)
    found[1]
)
-- Every node: its key, world place, parent and colour; the references.
fn readAll = (
    local nodes = #()
    local keys = #()
    for h in Torvanes.GetAllTorvanes() do
        for n in h.GetNodes() do (append nodes n; append keys (h.name + ":" + n.name))
    local count = 0
    for o in objects where classOf o != TorvanesHelper do (
        count += 1
        local i = findItem nodes o
        local p = "-"
        if o.parent != undefined do (
            local j = findItem nodes o.parent
            p = if j == 0 then o.parent.name else keys[j]
        )
        show (if i == 0 then o.name else keys[i]) \
            ((pt o.pos) + "<" + p + "#" + (rnd o.wirecolor.r) as string)
    )
    show "count" count
    local ids = sort (for h in Torvanes.GetAllTorvanes() collect h.name)
    local s = ""
    for id in ids do (if s != "" do s += "|"; s += id)
    show "helpers" s
    for h in Torvanes.GetAllTorvanes() do
        show ("ref." + h.name) (h.FileName + "/" + (h.GetNodes()).count as string)
    ok
)
-- A merged save as another process sees it.
fn readMerged = (
    show "merged.helpers" (Torvanes.NumTorvanes())
    for o in objects do format "=m %@%<%\n" o.name (pt o.pos) \
        (if o.parent == undefined then "-" else o.parent.name)
    ok
)
)";

// The files as the model starts them (Model's constructor), built in maxhost.
const char* const kSetup = R"(fileIn "refmodel.ms"
resetMaxFile #noPrompt
c1 = Box name:"C1" pos:[0,0,5] wirecolor:(color 30 0 0)
c2 = Box name:"C2" pos:[5,0,5] wirecolor:(color 31 0 0)
c2.parent = c1
check (saveMaxFile "c.max") "c.max is saved"
resetMaxFile #noPrompt
b1 = Box name:"B1" pos:[10,0,0] wirecolor:(color 20 0 0)
b2 = Box name:"B2" pos:[10,5,0] wirecolor:(color 21 0 0)
b2.parent = b1
check ((Torvanes.AddTorvane "c.max") != undefined) "b.max references c.max"
check (saveMaxFile "b.max") "b.max is saved"
resetMaxFile #noPrompt
a1 = Box name:"A1" pos:[0,20,0] wirecolor:(color 10 0 0)
a2 = Box name:"A2" pos:[0,25,0] wirecolor:(color 11 0 0)
a2.parent = a1
Box name:"A3" pos:[30,20,0] wirecolor:(color 12 0 0)
check (saveMaxFile "a.max") "a.max is saved"
for f in #("a", "b", "c") do check (copyFile (f + ".max") (f + ".v0.max")) "the first version"
)";

class Run {
public:
    explicit Run(const Options& o) : o_(o), rng_(o.seed) {}

    int Go() {
        fs::create_directories(o_.work);
        Setup();
        int number = 0;
        bool first = true;
        while (number < o_.steps) {
            std::vector<Step> session;
            std::string script = "fileIn \"refmodel.ms\"\n";
            if (first) {
                script += "for f in #(\"a.max\", \"a.max\", \"b.max\") do\n"
                          "    check ((Torvanes.AddTorvane f) != undefined) \"a reference\"\n"
                          "for i = 1 to 3 do (Torvanes.GetTorvane i).name = \"R\" + i as string\n"
                          "clearUndoBuffer()\n";
            } else {
                Step reopen;
                reopen.number = ++number;
                reopen.kind = "reopen";
                reopen.label = "reopen the shot";
                Apply([&] { m_.Reopen(); }, reopen);
                made_.push_back(reopen.label);
                reopen.script = "check (loadMaxFile \"shot.max\") \"the shot opens\"";
                reopen.expected = m_.Show();
                session.push_back(reopen);
            }
            script += "Torvanes.ShowDuplicatedNamesWarning = false\n";
            first = false;
            while (number < o_.steps) {
                if (m_.everSaved && Allowed("reopen") && Chance(5)) break;
                session.push_back(Next(++number));
            }
            for (const Step& step : session)
                script += "format \"@step %\\n\" " + std::to_string(step.number) + "\n" +
                          step.script + "\nreadAll()\n";
            if (!Check(session, script)) return 1;
        }
        std::cout << "refmodel_test: seed " << o_.seed << ", " << number << " steps in "
                  << sessions_ << " sessions and " << fileVersions_
                  << " file changes: as the user expects\n";
        return 0;
    }

private:
    bool Chance(int percent) { return std::uniform_int_distribution<int>(1, 100)(rng_) <= percent; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    template <class T> const T& Pick(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }
    Vec UserPlace() {
        return {100 + 10 * Between(0, 9), 10 * Between(0, 9), 300 + 10 * Between(0, 9)};
    }
    Vec FilePlace() { return {10 * Between(0, 9), 10 * Between(0, 9), 10 * Between(0, 9)}; }

    // Runs a change of the model; a step the model cannot place is a fault of the model.
    template <class F> void Apply(F change, const Step& step) {
        try {
            change();
        } catch (const std::exception& e) {
            std::cout << "steps so far:\n";
            for (size_t i = 0; i < made_.size(); ++i)
                std::cout << "  " << i + 1 << " " << made_[i] << "\n";
            std::cout << "  " << step.number << " " << step.label << "\n";
            Fail("the model at step " + std::to_string(step.number) + ": " + e.what() +
                 " (replay: --seed " + std::to_string(o_.seed) + " --steps " +
                 std::to_string(step.number) + ")");
        }
    }

    std::vector<std::string> Args(const std::string& script) const {
        return {"--ini", (o_.work / "3dsmax.ini").string(), "--answers",
                (o_.work / "no_dialogs.answers").string(), (o_.work / script).string()};
    }

    void Setup() {
        const fs::path out = o_.work.parent_path() / (o_.work.filename().string() + ".out");
        if (model::RunMaxhost(o_, {"--fresh-work", o_.work.string()}, out))
            Fail("cannot make the work folder " + o_.work.string());
        model::WriteFile(o_.work / "refmodel.ms", kPrelude);
        model::WriteFile(o_.work / "no_dialogs.answers", "unanswered fail\n");
        model::WriteFile(o_.work / "setup.ms", kSetup);
        if (model::RunMaxhost(o_, Args("setup.ms"), o_.work / "setup.out") != 0) {
            std::cout << model::ReadFile(o_.work / "setup.out");
            Fail("the referenced files could not be made");
        }
    }

    bool Allowed(const std::string& kind) const {
        return std::find(o_.without.begin(), o_.without.end(), kind) == o_.without.end();
    }

    // ---- MAXScript of nodes and references ---------------------------------------------------
    static std::string NodeExpr(const std::string& key) {
        const std::string ref = Model::RefOf(key);
        return ref.empty() ? "(PN " + Quote(key) + ")"
                           : "(RN " + Quote(ref) + " " + Quote(Model::NameOf(key)) + ")";
    }
    static std::string Helper(const std::string& id) { return "(H " + Quote(id) + ")"; }
    static std::string ColorLiteral(int red) { return "(color " + std::to_string(red) + " 0 0)"; }
    std::string NewRefId() { return "R" + std::to_string(++refCounter_); }

    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        for (const auto& [key, node] : m_.scene.nodes)
            out.push_back(key);
        return out;
    }
    std::vector<const Ref*> Refs(bool loaded) const {
        std::vector<const Ref*> out;
        for (const Ref& r : m_.scene.refs)
            if (!loaded || r.loaded) out.push_back(&r);
        return out;
    }

    // ---- The next step -----------------------------------------------------------------------
    Step Next(int number) {
        Step step;
        step.number = number;
        struct Choice {
            const char* kind;
            int weight;
            bool (Run::*make)(Step&);
        };
        const bool away = m_.Away() != nullptr;
        std::vector<Choice> all = {
            {"move", 14, &Run::Move},
            {"link", 5, &Run::Link},
            {"linkunder", 2, &Run::Link},
            {"crosslink", 8, &Run::Link},
            {"unlink", 3, &Run::Unlink},
            {"color", 6, &Run::Recolor},
            {"create", 4, &Run::Create},
            {"file", 9, &Run::FileChange},
            {"reload", 4, &Run::Reload},
            {"remove", 2, &Run::Remove},
            {"add", 2, &Run::Add},
            {"duplicate", 2, &Run::Duplicate},
            {"reset", 2, &Run::Reset},
            {"persist", 3, &Run::Persist},
            {"filename", 2, &Run::FileName},
            {"save", 5, &Run::Save},
            {away ? "mergedaway" : "merged", 2, &Run::MergedSave},
        };
        if (!m_.undo.empty()) all.push_back({"undo", 8, &Run::Undo});
        if (!m_.redo.empty()) all.push_back({"redo", 4, &Run::Redo});
        if (away) {
            all.push_back({"load", 8, &Run::Load});
        } else {
            all.push_back({"reloadall", 2, &Run::ReloadAll});
            all.push_back({"unload", 3, &Run::Unload});
            all.push_back({"inactive", 3, &Run::Unload});
            all.push_back({"merge", 1, &Run::Merge});
        }
        std::vector<Choice> choices;
        for (const Choice& c : all)
            if (Allowed(c.kind)) choices.push_back(c);
        if (choices.empty()) Fail("every kind of step is left out");
        for (int tries = 0; tries < 1000; ++tries) {
            int total = 0;
            for (const Choice& c : choices)
                total += c.weight;
            int roll = Between(1, total);
            for (const Choice& c : choices) {
                if ((roll -= c.weight) > 0) continue;
                kind_ = c.kind;
                step.kind = kind_;
                if ((this->*c.make)(step)) {
                    made_.push_back(step.label);
                    step.expected = m_.Show();
                    return step;
                }
                break;
            }
        }
        Fail("no step left to take at step " + std::to_string(number));
    }

    // ---- The user's edits ---------------------------------------------------------------------
    bool Move(Step& step) {
        if (m_.scene.nodes.empty()) return false;
        const std::string key = Pick(Keys());
        Vec place = UserPlace();
        // An edit that changes nothing puts nothing on the undo system.
        while (place == m_.World(key))
            place = UserPlace();
        step.label = "move " + key + " to " + place.Shown();
        step.script = "undo on (" + NodeExpr(key) + ".pos = " + place.Literal() + ")";
        Apply([&] { m_.Move(key, place); }, step);
        return true;
    }

    // The kind of a link: within one owner (a reference, or the scene's own nodes), below a
    // node the file has below the child (which the user has moved elsewhere), or across owners.
    std::string LinkKind(const std::string& child, const std::string& parent) const {
        const std::string id = Model::RefOf(child);
        if (id != Model::RefOf(parent)) return "crosslink";
        if (id.empty()) return "link";
        const Content& content = m_.FindRef(id)->content;
        for (std::string at = Model::NameOf(parent); !at.empty();) {
            if (at == Model::NameOf(child)) return "linkunder";
            auto found = content.find(at);
            at = found == content.end() ? "" : found->second.parent;
        }
        return "link";
    }

    bool Link(Step& step) {
        std::vector<std::pair<std::string, std::string>> links;
        for (const std::string& child : Keys())
            for (const std::string& parent : Keys()) {
                if (m_.IsDescendant(parent, child) || m_.scene.nodes.at(child).parent == parent)
                    continue;
                if (LinkKind(child, parent) == kind_) links.emplace_back(child, parent);
            }
        if (links.empty()) return false;
        const std::pair<std::string, std::string> link = Pick(links);
        const std::string& child = link.first;
        const std::string& parent = link.second;
        step.label = "link " + child + " to " + parent;
        step.script = "undo on (" + NodeExpr(child) + ".parent = " + NodeExpr(parent) + ")";
        Apply([&] { m_.Link(child, parent); }, step);
        return true;
    }

    bool Unlink(Step& step) {
        std::vector<std::string> linked;
        for (const auto& [key, node] : m_.scene.nodes)
            if (!node.parent.empty()) linked.push_back(key);
        if (linked.empty()) return false;
        const std::string key = Pick(linked);
        step.label = "unlink " + key;
        step.script = "undo on (" + NodeExpr(key) + ".parent = undefined)";
        Apply([&] { m_.Link(key, ""); }, step);
        return true;
    }

    bool Recolor(Step& step) {
        if (m_.scene.nodes.empty()) return false;
        const std::string key = Pick(Keys());
        int color = Between(100, 199);
        while (color == m_.scene.nodes.at(key).color)
            color = Between(100, 199);
        step.label = "colour " + key + " " + std::to_string(color);
        step.script = "undo on (" + NodeExpr(key) + ".wirecolor = " + ColorLiteral(color) + ")";
        Apply([&] { m_.Color(key, color); }, step);
        return true;
    }

    // A node of the user's own, at the world's root or below another of the user's own.
    bool Create(Step& step) {
        const std::string name = "U" + std::to_string(++nodeCounter_);
        std::vector<std::string> parents = {""};
        for (const auto& [key, node] : m_.scene.nodes)
            if (Model::RefOf(key).empty()) parents.push_back(key);
        const std::string parent = Pick(parents);
        const Vec place = UserPlace();
        const int color = Between(100, 199);
        step.label =
            "create " + name + " at " + place.Shown() + (parent.empty() ? "" : " below " + parent);
        step.script = "undo on (\n    u = Box name:" + Quote(name) + " pos:" + place.Literal() +
                      " wirecolor:" + ColorLiteral(color) + "\n" +
                      (parent.empty() ? "" : "    u.parent = " + NodeExpr(parent) + "\n") + ")";
        Apply([&] { m_.Create(name, place, parent, color); }, step);
        return true;
    }

    bool Undo(Step& step) {
        step.label = "undo";
        step.script = "max undo";
        m_.Undo();
        return true;
    }
    bool Redo(Step& step) {
        step.label = "redo";
        step.script = "max redo";
        m_.Redo();
        return true;
    }

    // ---- The files ------------------------------------------------------------------------------
    // One change of a.max, b.max or c.max, saved by a session of its own as the file's next
    // version; the step puts that version in place of the file.
    bool FileChange(Step& step) {
        const std::string file = Pick(std::vector<std::string>{"a.max", "b.max", "c.max"});
        const std::string stem = file.substr(0, 1);
        const int version = ++fileVersion_[stem];
        std::string script = "fileIn \"refmodel.ms\"\ncheck (loadMaxFile \"" + stem + ".v" +
                             std::to_string(version - 1) + ".max\") \"the file opens\"\n";
        std::vector<std::string> names;
        for (const auto& [name, node] : m_.files.at(file).nodes)
            names.push_back(name);
        const std::string name = Pick(names);
        const int what = Between(0, 2);
        if (what == 0) {
            const Vec place = FilePlace();
            step.label = "file " + file + ": move " + name + " to " + place.Shown();
            script += "$'" + name + "'.pos = " + place.Literal() + "\n";
            m_.FileMove(file, name, place);
        } else if (what == 1) {
            const int color = Between(40, 99);
            step.label = "file " + file + ": colour " + name + " " + std::to_string(color);
            script += "$'" + name + "'.wirecolor = " + ColorLiteral(color) + "\n";
            m_.FileColor(file, name, color);
        } else {
            const std::string added = "F" + std::string(1, static_cast<char>(stem[0] - 32)) +
                                      std::to_string(++nodeCounter_);
            const std::string parent = Chance(50) ? name : "";
            const Vec place = FilePlace();
            const int color = Between(40, 99);
            step.label = "file " + file + ": add " + added + " at " + place.Shown() +
                         (parent.empty() ? "" : " below " + parent);
            script += "n = Box name:" + Quote(added) + " pos:" + place.Literal() +
                      " wirecolor:" + ColorLiteral(color) + "\n" +
                      (parent.empty() ? "" : "n.parent = $'" + parent + "'\n");
            m_.FileAdd(file, added, parent, place, color);
        }
        const std::string next = stem + ".v" + std::to_string(version) + ".max";
        script += "check (saveMaxFile " + Quote(next) + ") \"the file is saved\"\n";
        const std::string name2 = "file" + std::to_string(++fileVersions_);
        model::WriteFile(o_.work / (name2 + ".ms"), script);
        if (model::RunMaxhost(o_, Args(name2 + ".ms"), o_.work / (name2 + ".out")) != 0) {
            std::cout << model::ReadFile(o_.work / (name2 + ".out"));
            Fail("the file change of step " + std::to_string(step.number) +
                 " failed: " + step.label);
        }
        step.script = "check (deleteFile " + Quote(file) + ") \"the old file goes\"\n" +
                      "check (copyFile " + Quote(next) + " " + Quote(file) +
                      ") \"the new file comes\"";
        return true;
    }

    // ---- Reference operations
    // --------------------------------------------------------------------
    static std::string Cleared(const std::string& script) { return script + "\nclearUndoBuffer()"; }

    bool Reload(Step& step) {
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!m_.WaitsForAway(r->id)) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        step.label = "reload " + id;
        step.script = Cleared("check (" + Helper(id) + ".Reload() == 1) \"reloaded\"");
        Apply([&] { m_.Reload(id); }, step);
        return true;
    }

    bool ReloadAll(Step& step) {
        if (m_.scene.refs.empty()) return false;
        step.label = "reload all";
        step.script =
            Cleared("Torvanes.ReloadTorvanes (for i = 1 to Torvanes.NumTorvanes() collect i)");
        Apply([&] { m_.ReloadAll(); }, step);
        return true;
    }

    // Unload, or Active off; a reference kept in the scene is not taken away.
    bool Unload(Step& step) {
        const bool byActive = kind_ == "inactive";
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!r->persist) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        step.label = (byActive ? "switch off " : "unload ") + id;
        step.script = Cleared(byActive ? Helper(id) + ".Active = false"
                                       : "check (" + Helper(id) + ".Unload() == 1) \"unloaded\"");
        Apply([&] { m_.Unload(id, byActive); }, step);
        return true;
    }

    bool Load(Step& step) {
        const Ref* away = m_.Away();
        const std::string id = away->id;
        step.label = (away->inactive ? "switch on " : "load ") + id;
        step.script =
            Cleared(away->inactive ? Helper(id) + ".Active = true"
                                   : "check (" + Helper(id) + ".Reload() == 1) \"loaded\"");
        Apply([&] { m_.Load(id); }, step);
        return true;
    }

    bool Remove(Step& step) {
        if (m_.scene.refs.size() < 3) return false;
        std::vector<std::string> ids;
        for (const Ref& r : m_.scene.refs)
            if (!r.loaded || !m_.AwayLinksInto(r.id)) ids.push_back(r.id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        step.label = "remove " + id;
        step.script =
            Cleared("Torvanes.RemoveTorvanes #(HI " + Quote(id) + ")\n" +
                    "check ((for h in Torvanes.GetAllTorvanes() where h.name == " + Quote(id) +
                    " collect h).count == 0) \"removed\"");
        Apply([&] { m_.Remove(id); }, step);
        return true;
    }

    bool Add(Step& step) {
        if (m_.scene.refs.size() >= 5) return false;
        const std::string file = Pick(std::vector<std::string>{"a.max", "b.max", "c.max"});
        const std::string id = NewRefId();
        step.label = "add " + id + " of " + file;
        step.script = Cleared(
            "(\n    local h = Torvanes.AddTorvane " + Quote(file) +
            "\n    check (h != undefined) \"a reference\"\n    h.name = " + Quote(id) + "\n)");
        Apply([&] { m_.Add(id, file); }, step);
        return true;
    }

    // Merged into the scene: its nodes become the scene's own, so their names must be free.
    bool Merge(Step& step) {
        if (m_.scene.refs.size() < 3) return false;
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true)) {
            bool free = true;
            for (const auto& [name, node] : r->content)
                free = free && !m_.scene.nodes.count(name);
            if (free) ids.push_back(r->id);
        }
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        step.label = "merge " + id;
        step.script = Cleared(Helper(id) + ".Merge()");
        Apply([&] { m_.Merge(id); }, step);
        return true;
    }

    bool Duplicate(Step& step) {
        if (m_.scene.refs.size() >= 5) return false;
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!m_.WaitsForAway(r->id)) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string copy = NewRefId();
        std::string known;
        for (const Ref& r : m_.scene.refs)
            known += (known.empty() ? "" : ", ") + Quote(r.id);
        step.label = "duplicate " + id + " as " + copy;
        step.script = Cleared("Torvanes.DuplicateTorvanes #(HI " + Quote(id) + ")\n(\n" +
                              "    local known = #(" + known + ")\n" +
                              "    local made = for h in Torvanes.GetAllTorvanes() where "
                              "(findItem known h.name) == 0 collect h\n" +
                              "    check (made.count == 1) \"one copy\"\n" +
                              "    made[1].name = " + Quote(copy) + "\n)");
        Apply([&] { m_.Duplicate(id, copy); }, step);
        return true;
    }

    bool Reset(Step& step) {
        const std::vector<const Ref*> refs = Refs(true);
        if (refs.empty()) return false;
        const std::string id = Pick(refs)->id;
        step.label = "reset " + id;
        step.script = Cleared("check (" + Helper(id) + ".Reset() == 1) \"reset\"");
        Apply([&] { m_.Reset(id); }, step);
        return true;
    }

    bool Persist(Step& step) {
        const std::vector<const Ref*> refs = Refs(true);
        if (refs.empty()) return false;
        const Ref* r = Pick(refs);
        const bool on = !r->persist || Chance(50);
        const int policy = on ? Between(0, 2) : r->policy;
        const std::string id = r->id;
        step.label = on ? "persist " + id + " with policy " + std::to_string(policy)
                        : "do not persist " + id;
        step.script = Cleared(Helper(id) + ".PersistRef = " + (on ? "true" : "false") + "\n" +
                              Helper(id) + ".PersistReloadType = " + std::to_string(policy));
        Apply([&] { m_.Persist(id, on, policy); }, step);
        return true;
    }

    // The file name changed to a copy of the file made now, or back to the file.
    bool FileName(Step& step) {
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!m_.WaitsForAway(r->id)) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string file = m_.FindRef(id)->file;
        const std::string origin = file.substr(0, 1) + ".max";
        std::string target = origin;
        step.script.clear();
        if (file == origin) {
            target = file.substr(0, 1) + ".copy" + std::to_string(++copyCounter_) + ".max";
            step.script =
                "check (copyFile " + Quote(file) + " " + Quote(target) + ") \"the copy is made\"\n";
            m_.CopyFile(file, target);
        }
        step.label = "file name of " + id + " to " + target;
        step.script = Cleared(step.script + Helper(id) + ".FileName = " + Quote(target));
        Apply([&] { m_.SetFile(id, target); }, step);
        return true;
    }

    bool Save(Step& step) {
        step.label = "save the shot";
        step.script = "check (saveMaxFile \"shot.max\") \"the shot is saved\"";
        m_.Save();
        return true;
    }

    // Saved with the references merged, for another process to open (as a render node would);
    // quiet, as a batch save is, so a reference left out is named in the listener only.
    bool MergedSave(Step& step) {
        step.merged = true;
        step.save.file = "merged" + std::to_string(step.number) + ".max";
        step.save.expected = m_.Merged();
        if (const Ref* away = m_.Away()) {
            step.save.away = away->id;
            step.save.awayFile = away->file;
        }
        step.label = "merged save " + step.save.file;
        step.script = "Torvanes.SaveTorvanesAsMerged = true\n"
                      "mergedSaved = saveMaxFile " +
                      Quote(step.save.file) +
                      " quiet:true\nTorvanes.SaveTorvanesAsMerged = false\n"
                      "check mergedSaved \"the merged save\"";
        return true;
    }

    // ---- Running a session and comparing -----------------------------------------------------
    bool Check(const std::vector<Step>& session, const std::string& script) {
        const std::string name = "session" + std::to_string(++sessions_);
        model::WriteFile(o_.work / (name + ".ms"), script);
        const int status = model::RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out"));
        std::map<int, Seen> seen;
        std::vector<std::string> before;
        Seen* now = nullptr;
        std::istringstream out(model::ReadFile(o_.work / (name + ".out")));
        for (std::string line; std::getline(out, line);) {
            int number = 0;
            if (std::sscanf(line.c_str(), "@step %d", &number) == 1) {
                now = &seen[number], now->reached = true;
            } else if (now && line.size() > 1 && line[0] == '=') {
                const size_t space = line.find(' ');
                now->view[line.substr(1, space - 1)] =
                    space == std::string::npos ? "" : line.substr(space + 1);
            } else {
                (now ? now->other : before).push_back(line);
            }
        }
        for (const Step& step : session) {
            history_.push_back(step.label);
            const Seen& s = seen[step.number];
            std::vector<std::string> diff;
            if (!s.reached) diff.push_back("the session did not reach this step");
            if (s.reached) Compare(step.expected, s.view, diff);
            if (s.reached && step.merged) CheckMerged(step, s, diff);
            if (diff.empty()) continue;
            std::cout << "refmodel_test: seed " << o_.seed << ", step " << step.number
                      << " differs from what the user expects (" << name << ".ms, status " << status
                      << ")\nsteps so far:\n";
            for (size_t i = 0; i < history_.size(); ++i)
                std::cout << "  " << i + 1 << " " << history_[i] << "\n";
            std::cout << "difference:\n";
            for (const std::string& d : diff)
                std::cout << "  " << d << "\n";
            const std::vector<std::string>& other = s.reached ? s.other : before;
            if (!other.empty()) std::cout << "listener lines of the step:\n";
            for (const std::string& line : other)
                std::cout << "  " << line << "\n";
            std::cout << "cause: " << step.kind << ": " << What(diff.front()) << "\n";
            std::cout << "replay: --seed " << o_.seed << " --steps " << step.number;
            for (size_t i = 0; i < o_.without.size(); ++i)
                std::cout << (i ? "," : " --without ") << o_.without[i];
            std::cout << "\n";
            return false;
        }
        return true;
    }

    // What a difference is about, without its node and values.
    static std::string What(const std::string& diff) {
        const size_t colon = diff.find(": expected \"");
        if (colon == std::string::npos) {
            if (diff.find(": not expected") != std::string::npos) return "a node not expected";
            return diff.substr(0, diff.find(" ("));
        }
        const std::string id = diff.substr(0, colon);
        if (id == "count") return "the node count";
        if (id == "helpers") return "the references";
        if (id.rfind("ref.", 0) == 0) return "a reference's file or node count";
        const std::string rest = diff.substr(colon + 12);
        const size_t mid = rest.find("\", seen \"");
        const std::string want = rest.substr(0, mid);
        const std::string got = rest.substr(mid + 9, rest.size() - mid - 10);
        if (got == "(not there)") return "a node missing";
        auto part = [](const std::string& v, char from, char to) {
            const size_t a = v.find(from), b = v.find(to);
            return a == std::string::npos ? v.substr(0, b) : v.substr(a + 1, b - a - 1);
        };
        std::string what;
        if (part(want, '<', '#') != part(got, '<', '#')) what = "parent";
        if (want.substr(0, want.find('<')) != got.substr(0, got.find('<')))
            what += what.empty() ? "place" : " and place";
        if (want.substr(want.find('#')) != got.substr(got.find('#')))
            what += what.empty() ? "colour" : " and colour";
        return "a node's " + what;
    }

    static void Compare(const View& expected, const View& seen, std::vector<std::string>& diff) {
        for (const auto& [id, value] : expected) {
            auto got = seen.find(id);
            const std::string shown = got == seen.end() ? "(not there)" : got->second;
            if (shown != value)
                diff.push_back(id + ": expected \"" + value + "\", seen \"" + shown + "\"");
        }
        for (const auto& [id, value] : seen)
            if (!expected.count(id)) diff.push_back(id + ": not expected, seen \"" + value + "\"");
    }

    // The merged file opened by a process of its own; with a reference away, the step names it.
    void CheckMerged(const Step& step, const Seen& s, std::vector<std::string>& diff) {
        const std::string name = "read" + std::to_string(step.number);
        model::WriteFile(o_.work / (name + ".ms"),
                         "fileIn \"refmodel.ms\"\ncheck (loadMaxFile " + Quote(step.save.file) +
                             ") \"the merged save opens\"\nreadMerged()\n");
        model::RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out"));
        std::multiset<std::string> seenNodes;
        std::string helpers = "(not read)";
        std::istringstream out(model::ReadFile(o_.work / (name + ".out")));
        for (std::string line; std::getline(out, line);) {
            if (line.rfind("=m ", 0) == 0) seenNodes.insert(line.substr(3));
            if (line.rfind("=merged.helpers ", 0) == 0) helpers = line.substr(16);
        }
        if (helpers != "0")
            diff.push_back("the merged save holds references: " + helpers + " (" + name + ".out)");
        for (const std::string& n : step.save.expected)
            if (seenNodes.count(n) < step.save.expected.count(n))
                diff.push_back("the merged save lacks " + n);
        for (const std::string& n : seenNodes)
            if (step.save.expected.count(n) < seenNodes.count(n))
                diff.push_back("the merged save holds " + n + " (not expected)");
        if (step.save.away.empty()) return;
        bool named = false;
        for (const std::string& line : s.other)
            named = named || line.find(step.save.away) != std::string::npos ||
                    line.find(step.save.awayFile) != std::string::npos;
        if (!named)
            diff.push_back("the merged save does not name the reference left out (" +
                           step.save.away + ", " + step.save.awayFile + ")");
    }

    const Options& o_;
    Model m_;
    std::mt19937 rng_;
    std::string kind_;
    int sessions_ = 0;
    int fileVersions_ = 0;
    std::map<std::string, int> fileVersion_;
    int refCounter_ = 3;
    int nodeCounter_ = 0;
    int copyCounter_ = 0;
    std::vector<std::string> history_;
    std::vector<std::string> made_; // the labels of the steps the model has taken
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--maxhost")
            o.maxhost = fs::absolute(value()).string();
        else if (arg == "--plugins")
            o.plugins = fs::absolute(value()).string();
        else if (arg == "--work")
            o.work = fs::absolute(value());
        else if (arg == "--seed")
            o.seed = static_cast<unsigned>(model::Number(value()));
        else if (arg == "--steps")
            o.steps = static_cast<int>(model::Number(value()));
        else if (arg == "--without")
            o.without = model::Names(value());
        else
            Fail(std::string("usage: refmodel_test --maxhost FILE --plugins DIR --work DIR "
                             "[--seed N] [--steps N] [--without kind,...]\n  kinds of steps: ") +
                 kKinds);
    }
    if (o.maxhost.empty() || o.plugins.empty() || o.work.empty())
        Fail("--maxhost, --plugins and --work are needed");
    const std::string kinds = std::string(" ") + kKinds + " ";
    for (const std::string& kind : o.without)
        if (kinds.find(" " + kind + " ") == std::string::npos) Fail("no kind of step " + kind);
    return o;
}

} // namespace
} // namespace refmodel

int main(int argc, char** argv) {
    model::SetProgramName("refmodel_test");
    const refmodel::Options o = refmodel::Parse(argc, argv);
    return refmodel::Run(o).Go();
}
