// A seeded run of user steps against maxhost at the level of references, each step checked
// against the model of what the user expects (refmodel.h): a project whose lib/ holds "a.max",
// "b.max" and "c.max" ("b.max" references its neighbour by the relative name "c.max"), and whose
// shots/ holds the shot, referencing "../lib/a.max" twice and "../lib/b.max"; the user's moves,
// links (within a reference, across references, of the user's own nodes below referenced
// ones), colours and new nodes, undone and redone, also across the operations that keep the
// undo list; the files changed in sessions of their own (nodes moved, recoloured, added,
// deleted, renamed, linked elsewhere), damaged, cut short, emptied or deleted and restored;
// reload of one and of all, unload and load (by Unload and by Active), remove and add, merge,
// duplicate, reset, Persist in Scene with each policy, Overwrite (also of a file another
// reference reads) and Save As (also while the nested file is moved away or deleted), the file
// name changed to a copy (beside the shot by its full path, or in lib/) and back, save and
// reopen (also after the project moved as a whole), and merged saves opened by another process;
// files that hold nodes of one name (a holding file's own and a nested one); another user's
// change of a file landing while a reload reads it; the manager window open; the shot the
// previous version wrote (tests/data/shots) opened in place of the shot, with the files it
// references beside it, then changed, reloaded, saved and reopened as any. After every step
// the whole scene is read and compared with the model, and so are the manager's rows while it is
// open; a file written by Overwrite or Save As is taken aside with what it nests and read by a
// process of its own.
//
// As in the record-level test (tests/model/), each host session is one maxhost process, a file
// change is made by a process of its own, and a failure prints the replay line: the same seed
// with --steps set to the failing step. --without leaves out kinds of steps.
#include "../model/run.h"
#include "../model/script.h"
#include "keptshot.h"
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

struct Options : model::RunOptions {
    Options() { steps = 70; }
    bool trace = false; // print the model's scene after each step
};

const char* const kKinds =
    "move link linkunder crosslink unlink color create undo redo file fileadd filedelete "
    "filerename fileparent damage restore reload reloadall unload inactive load remove add merge "
    "duplicate reset persist overwrite filename save merged mergedaway reopen moveproject "
    "fileshare overwriteshared saveas nestedaway midmerge midunload manager oldshot";

struct Merged {
    std::string file;
    std::multiset<std::string> expected;
    std::string away; // the reference left out, "" for none
    std::string awayFile;
};

// A file the step wrote, taken aside with the files it nests as they were right after the
// write, and read afterwards as a reference of a scene of its own.
struct Written {
    std::string copy; // the copy taken aside, "" for none
    View expected;
};

struct Step {
    int number = 0;
    std::string kind;
    std::string label;
    std::string script;
    View expected;
    bool merged = false;
    Merged save;
    Written written;
    bool manager = false;          // the manager is open: its rows are read after the step
    std::vector<std::string> rows; // the rows expected
};

struct Seen {
    std::multimap<std::string, std::string> shown; // as read, a key once per node
    View view;                                     // grouped, as the model's view
    std::vector<std::string> rows;                 // the manager's rows, when it is open
    std::vector<std::string> other;                // listener lines: errors, messages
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

class Run {
public:
    explicit Run(const Options& o) : o_(o), rng_(o.seed) {}

    // A step the model cannot place is a fault of the model: reported with the steps so far and
    // the replay line, wherever the model throws (in a step, or deciding on the next one).
    int Go() {
        try {
            return Steps();
        } catch (const std::exception& e) {
            ModelFault(e.what());
        }
    }

private:
    int Steps() {
        fs::create_directories(o_.work);
        Setup();
        int number = 0;
        bool first = true;
        while (number < o_.steps) {
            std::vector<Step> session;
            std::string script = "fileIn \"refmodel.ms\"\n";
            if (first) {
                script += "resetMaxFile #noPrompt\n" + ProjectFolder() + "check (saveMaxFile " +
                          Quote(Shot()) +
                          ") \"the shot has its folder\"\n"
                          "for f in #(\"../lib/a.max\", \"../lib/a.max\", \"../lib/b.max\") do\n"
                          "    check ((Torvanes.AddTorvane f) != undefined) \"a reference\"\n"
                          "for i = 1 to 3 do (Torvanes.GetTorvane i).name = \"R\" + i as string\n"
                          "clearUndoBuffer()\n";
            } else {
                Step reopen;
                reopen.number = ++number;
                reopen.kind = "reopen";
                reopen.label = "reopen the shot";
                current_ = {number, reopen.label};
                // The project moved as a whole (the user copied it elsewhere, the old one is
                // gone): the shot is opened there.
                if (Allowed("moveproject") && Chance(30)) {
                    const fs::path moved = o_.work / ("proj" + std::to_string(++moves_));
                    fs::rename(root_, moved);
                    root_ = moved;
                    reopen.label =
                        "move the project to " + moved.filename().string() + " and reopen the shot";
                }
                Apply([&] { m_.Reopen(); }, reopen);
                spelled_ = savedSpelled_;
                made_.push_back(reopen.label);
                script += ProjectFolder();
                reopen.script = "check (loadMaxFile " + Quote(Shot()) + ") \"the shot opens\"";
                reopen.expected = Expected();
                session.push_back(reopen);
            }
            script += "Torvanes.ShowDuplicatedNamesWarning = false\n";
            first = false;
            managerOpen_ = false;
            while (number < o_.steps) {
                current_ = {number + 1, "(deciding on the next step)"};
                if (m_.everSaved && Allowed("reopen") && Chance(5) && !ReopenLinksCircleTwice())
                    break;
                session.push_back(Next(++number));
            }
            for (const Step& step : session)
                script += "format \"@step %\\n\" " + std::to_string(step.number) + "\n" +
                          step.script + "\nreadAll()\n" +
                          (step.manager ? "hostSaveWindowImage \"Torvanes\" " +
                                              Quote(ManagerPicture(step.number)) + "\n"
                                        : "");
            if (!Check(session, script)) return 1;
        }
        std::cout << "refmodel_test: seed " << o_.seed << ", " << number << " steps in "
                  << sessions_ << " sessions and " << fileVersions_
                  << " file changes: as the user expects\n";
        return 0;
    }

    // Whether the shot reopened would hold a circle of two links of the user's or more (the
    // files changed since the save), which the rules do not settle: it is not reopened then.
    bool ReopenLinksCircleTwice() const {
        Model reopened = m_;
        reopened.Reopen();
        return reopened.LinksCircleTwice();
    }
    bool Chance(int percent) { return std::uniform_int_distribution<int>(1, 100)(rng_) <= percent; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    template <class T> const T& Pick(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }
    Vec UserPlace() {
        return {100 + 10 * Between(0, 9), 10 * Between(0, 9), 300 + 10 * Between(0, 9)};
    }
    Vec FilePlace() { return {10 * Between(0, 9), 10 * Between(0, 9), 10 * Between(0, 9)}; }

    // Runs a change of the model for the step (its label as far as it is known).
    template <class F> void Apply(F change, const Step& step) {
        current_ = {step.number, step.label};
        change();
    }

    [[noreturn]] void ModelFault(const std::string& what) {
        std::cout << "steps so far:\n";
        for (size_t i = 0; i < made_.size(); ++i)
            std::cout << "  " << i + 1 << " " << made_[i] << "\n";
        if (made_.size() < static_cast<size_t>(current_.first))
            std::cout << "  " << current_.first << " " << current_.second << "\n";
        std::cout << "refmodel_test: the model cannot place step " << current_.first << ": " << what
                  << "\ncause: the model: " << what.substr(0, what.find(" (")) << "\n";
        PrintReplay(current_.first);
        Fail("the model cannot place step " + std::to_string(current_.first));
    }

    void PrintReplay(int number) const {
        std::cout << "replay: --seed " << o_.seed << " --steps " << number;
        for (size_t i = 0; i < o_.without.size(); ++i)
            std::cout << (i ? "," : " --without ") << o_.without[i];
        std::cout << "\n";
    }

    std::vector<std::string> Args(const std::string& script) const {
        return {"--ini", (o_.work / "3dsmax.ini").string(), "--answers",
                (o_.work / "no_dialogs.answers").string(), (o_.work / script).string()};
    }

    void Setup() {
        const fs::path out = o_.work.parent_path() / (o_.work.filename().string() + ".out");
        if (model::RunMaxhost(o_, {"--fresh-work", o_.work.string()}, out))
            Fail("cannot make the work folder " + o_.work.string());
        root_ = o_.work / "proj0";
        fs::create_directories(root_ / "lib");
        fs::create_directories(root_ / "shots");
        model::WriteFile(o_.work / "refmodel.ms", kPrelude);
        model::WriteFile(o_.work / "no_dialogs.answers", "unanswered fail\n");
        // c.max first: b.max references it.
        for (const char* file : {"c.max", "b.max", "a.max"}) {
            BuildVersion(file, "the first version of " + std::string(file));
            fs::copy_file(Version(file), Lib(file));
        }
        for (const auto& [id, file] : std::vector<std::pair<std::string, std::string>>{
                 {"R1", "a.max"}, {"R2", "a.max"}, {"R3", "b.max"}})
            spelled_[id] = "../lib/" + file;
        // The kept shots and their files, for the steps that open the previous version's shot.
        fs::create_directories(o_.work / "kept");
        for (const char* file : {"links_previous.max", "t7A.max", "t7A_changed.max", "t7P.max"})
            fs::copy_file(fs::path(KEPT_SHOTS_DIR) / file, o_.work / "kept" / file,
                          fs::copy_options::overwrite_existing);
    }

    // ---- The project's files ------------------------------------------------------------------
    // lib/ holds the referenced files and their versions (and the copies of b.max, which
    // reference their neighbour c.max); shots/ the shot, merged saves and the copies of a.max and
    // c.max, which the references name by their full paths.
    std::string Lib(const std::string& file) const { return (root_ / "lib" / file).string(); }
    std::string Shot() const { return (root_ / "shots" / "shot.max").string(); }
    std::string ProjectFolder() const {
        return "check (pathConfig.setCurrentProjectFolder " + Quote(root_.string()) +
               ") \"the project folder\"\n";
    }
    // "a" of "a.max", "a.copy3.max" and "a.v2.max"; "t7A" of "t7A.max".
    static std::string Stem(const std::string& file) { return file.substr(0, file.find('.')); }
    // A file of the run's own, not a copy or a file saved as.
    static bool IsBase(const std::string& file) { return file == Stem(file) + ".max"; }
    // The files the previous version's shot references: beside it, by their plain names.
    static bool IsKept(const std::string& file) { return file == "t7A.max" || file == "t7P.max"; }
    // The files the file steps change: lib/'s, and the previous version's shot's once opened.
    std::vector<std::string> BaseFiles() const {
        std::vector<std::string> files = {"a.max", "b.max", "c.max"};
        if (oldShot_) files.insert(files.end(), {"t7A.max", "t7P.max"});
        return files;
    }
    std::string Version(const std::string& file) const {
        return Lib(
            Stem(file) + ".v" +
            std::to_string(fileVersion_.count(Stem(file)) ? fileVersion_.at(Stem(file)) : 0) +
            ".max");
    }
    // The next version of a.max, b.max or c.max as the model has it, made by a session of its
    // own: its nodes where the file has them in the world, linked as it links them, and its
    // nested reference by the relative name.
    void BuildVersion(const std::string& file, const std::string& what) {
        const FileState& f = m_.files.at(file);
        const std::string target = Version(file);
        std::string script = "fileIn \"refmodel.ms\"\nresetMaxFile #noPrompt\n"
                             "Torvanes.ShowDuplicatedNamesWarning = false\n";
        // Linked by their places in the list: the file may hold nodes of one name.
        std::map<std::string, int> index;
        script += "made = #()\n";
        for (const auto& [name, node] : f.nodes) {
            index[name] = static_cast<int>(index.size()) + 1;
            script += "append made (Box name:" + Quote(Model::Shown(name)) +
                      " pos:" + m_.FileWorld(file, name).Literal() +
                      " wirecolor:" + ColorLiteral(node.color) + ")\n";
        }
        for (const auto& [name, node] : f.nodes)
            if (!node.parent.empty())
                script += "made[" + std::to_string(index.at(name)) + "].parent = made[" +
                          std::to_string(index.at(node.parent)) + "]\n";
        script += "check (saveMaxFile " + Quote(target) + ") \"saved\"\n";
        if (!f.nested.empty())
            script += "check ((Torvanes.AddTorvane " + Quote(f.nested) +
                      ") != undefined) \"the nested reference\"\ncheck (saveMaxFile " +
                      Quote(target) + ") \"saved with its nested reference\"\n";
        const std::string name = "file" + std::to_string(++fileVersions_);
        model::WriteFile(o_.work / (name + ".ms"), script);
        if (model::RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out")) != 0) {
            std::cout << model::ReadFile(o_.work / (name + ".out"));
            Fail("the file could not be made: " + what);
        }
    }
    // Where the file of a reference is, and the name the reference gives it: the copies of
    // a.max and c.max beside the shot by their full paths, the others by relative names.
    bool BesideShot(const std::string& file) const {
        return (file.find(".copy") != std::string::npos && Stem(file) != "b") || IsKept(file);
    }
    std::string PathOf(const std::string& file) const {
        return BesideShot(file) ? (root_ / "shots" / file).string() : Lib(file);
    }
    std::string Spelling(const std::string& file) const {
        if (IsKept(file)) return file;
        return BesideShot(file) ? PathOf(file) : "../lib/" + file;
    }
    // What the user expects to see: the model's view, each reference's file as it names it.
    View Expected() const {
        View v = m_.Show();
        for (const Ref& r : m_.scene.refs) {
            std::string& shown = v["ref." + r.id];
            shown = spelled_.at(r.id) + shown.substr(r.file.size());
        }
        return v;
    }

    bool Allowed(const std::string& kind) const {
        return std::find(o_.without.begin(), o_.without.end(), kind) == o_.without.end();
    }

    // ---- MAXScript of nodes and references ---------------------------------------------------
    static std::string NodeExpr(const std::string& key) {
        const std::string ref = Model::RefOf(key);
        const std::string name = Model::Shown(Model::NameOf(key));
        return ref.empty() ? "(PN " + Quote(name) + ")"
                           : "(RN " + Quote(ref) + " " + Quote(name) + ")";
    }
    static std::string Helper(const std::string& id) { return "(H " + Quote(id) + ")"; }
    static std::string ColorLiteral(int red) { return "(color " + std::to_string(red) + " 0 0)"; }
    std::string NewRefId() { return "R" + std::to_string(++refCounter_); }

    // The nodes a script can name: no other node shows the same key.
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        for (const auto& [key, node] : m_.scene.nodes)
            if (!m_.SharesItsName(key)) out.push_back(key);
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
        current_ = {number, "(the next step)"};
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
            {"file", 6, &Run::FileChange},
            {"fileadd", 3, &Run::FileChange},
            {"filedelete", 3, &Run::FileChange},
            {"filerename", 2, &Run::FileChange},
            {"fileparent", 2, &Run::FileChange},
            {"damage", 2, &Run::Damage},
            {"overwrite", 2, &Run::Overwrite},
            {"reload", 4, &Run::Reload},
            {"remove", 2, &Run::Remove},
            {"add", 2, &Run::Add},
            {"duplicate", 2, &Run::Duplicate},
            {"reset", 2, &Run::Reset},
            {"persist", 3, &Run::Persist},
            {"filename", 2, &Run::FileName},
            {"save", 5, &Run::Save},
            {"fileshare", 2, &Run::FileChange},
            {"overwriteshared", 2, &Run::Overwrite},
            {"saveas", 2, &Run::SaveAs},
            {"nestedaway", 1, &Run::NestedAway},
            {"midmerge", 2, &Run::MidLoad},
            {"midunload", 2, &Run::MidLoad},
            {away ? "mergedaway" : "merged", 2, &Run::MergedSave},
            {"oldshot", 2, &Run::OldShot},
        };
        if (!managerOpen_) all.push_back({"manager", 1, &Run::Manager});
        if (!m_.undo.empty()) all.push_back({"undo", 8, &Run::Undo});
        if (!m_.redo.empty()) all.push_back({"redo", 4, &Run::Redo});
        // While a file cannot be read, nothing takes a reference away.
        const bool unreadable = m_.AnyUnreadable();
        if (unreadable) all.push_back({"restore", 4, &Run::RestoreFile});
        if (away) {
            all.push_back({"load", 8, &Run::Load});
        } else if (!unreadable) {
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
                const Model before = m_;
                const std::map<std::string, int> versions = fileVersion_;
                const std::map<std::string, std::string> spelled = spelled_;
                if ((this->*c.make)(step)) {
                    current_ = {number, step.label};
                    // A step that leaves a circle of two links of the user's or more, which the
                    // rules do not settle, is not taken.
                    if (m_.LinksCircleTwice() && !before.LinksCircleTwice()) {
                        m_ = before;
                        fileVersion_ = versions;
                        spelled_ = spelled;
                        step = Step{};
                        step.number = number;
                        break;
                    }
                    made_.push_back(step.label);
                    if (o_.trace) {
                        std::cout << "#" << number << " " << step.label << "\n";
                        for (const auto& [key, node] : m_.scene.nodes)
                            std::cout << "   " << key << " <" << node.parent << " "
                                      << node.local.Shown() << "\n";
                        for (const auto& [c, p] : m_.scene.pending)
                            std::cout << "   wait " << c << " for " << p << "\n";
                        for (const std::string& r : m_.scene.refused)
                            std::cout << "   refused " << r << "\n";
                        for (const refmodel::Ref& r : m_.scene.refs)
                            for (const auto& [name, k] : r.kept)
                                if (k.moved || k.linked)
                                    std::cout << "   kept " << r.id << ":" << name
                                              << (k.linked ? " <" + k.parent : std::string())
                                              << (k.moved ? " at " + k.local.Shown() : "") << "\n";
                    }
                    step.expected = Expected();
                    if (managerOpen_) {
                        step.manager = true;
                        step.rows = ManagerRows();
                    }
                    return step;
                }
                break;
            }
        }
        Fail("no step left to take at step " + std::to_string(number));
    }

    // ---- The user's edits ---------------------------------------------------------------------
    bool Move(Step& step) {
        const std::vector<std::string> keys = Keys();
        if (keys.empty()) return false;
        const std::string key = Pick(keys);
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
        for (const std::string& key : Keys())
            if (!m_.scene.nodes.at(key).parent.empty()) linked.push_back(key);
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
        for (const std::string& key : Keys())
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

    // The manager window opened (offscreen); it stays open for the rest of the session, and
    // its table is compared with the references after every step.
    bool Manager(Step& step) {
        step.label = "open the manager";
        step.script = "OpenTorvanesManager()";
        managerOpen_ = true;
        return true;
    }

    std::string ManagerPicture(int number) const {
        return (o_.work / "manager" / ("s" + std::to_string(number) + ".png")).string();
    }

    // One row per reference, in the order they were added: the name, On, the proxy switches,
    // the file as the reference names it and the proxy file (as the window's picture quotes
    // them).
    std::vector<std::string> ManagerRows() const {
        std::vector<std::string> rows;
        for (const Ref& r : m_.scene.refs)
            rows.push_back(Quote(r.id) + (r.inactive ? " \"No\"" : " \"Yes\"") + " \"No\" \"No\" " +
                           Quote(spelled_.at(r.id)) + " \"\"");
        return rows;
    }

    // The rows of the manager's picture after the step (without the selection mark).
    std::vector<std::string> ManagerRowsSeen(int number) const {
        const fs::path structure = ManagerPicture(number) + ".structure.txt";
        if (!fs::exists(structure)) return {"(no manager window)"};
        std::vector<std::string> rows;
        std::istringstream text(model::ReadFile(structure));
        for (std::string line; std::getline(text, line);) {
            const size_t at = line.find_first_not_of(' ');
            if (at == std::string::npos || line.compare(at, 4, "row ") != 0) continue;
            std::string row = line.substr(line.find(": ", at) + 2);
            const std::string selected = " [selected]";
            if (row.size() > selected.size() &&
                row.compare(row.size() - selected.size(), selected.size(), selected) == 0)
                row.resize(row.size() - selected.size());
            rows.push_back(row);
        }
        return rows;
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
    // One change of a.max, b.max or c.max, made by a session of its own as the file's next
    // version; the step puts that version in place of the file (also of one that could not be
    // read: the good file is back).
    bool FileChange(Step& step) {
        // A name of one file that the other holds: the holding file's own node and a nested one.
        const std::string file = kind_ == "fileshare"
                                     ? Pick(std::vector<std::string>{"b.max", "c.max"})
                                     : Pick(BaseFiles());
        return FileChange(step, file);
    }

    // The names a reference of file (in the scene, or in the shot as saved) knows a node of the
    // file's own by, of those shown as shown, as its last load brought it or as it keeps the
    // user's edits of it, while the file holds none shown so now. A node of that name the file
    // gains is that node again to the reference, as it is to the user, who tells a file's own
    // nodes apart by their names alone. Not where the file holds that node under another name
    // (it renamed it, the reference has not seen it yet or sees it still): the reference tells
    // the two apart, the node of the name is another; renamed says so.
    std::set<std::string> KnownAsGone(const std::string& file, const std::string& shown,
                                      bool* renamed = nullptr) const {
        std::set<std::string> known;
        for (const auto& [name, node] : m_.files.at(file).nodes)
            if (Model::Shown(name) == shown) return known;
        auto note = [&](const std::vector<Ref>& refs) {
            for (const Ref& r : refs) {
                if (r.file != file) continue;
                auto know = [&](const std::string& name) {
                    if (Model::Shown(name) != shown || r.nestedNames.count(name)) return;
                    if (!m_.HoldsRenamed(r, name))
                        known.insert(name);
                    else if (renamed)
                        *renamed = true;
                };
                for (const auto& [name, node] : r.content)
                    know(name);
                for (const auto& [name, kept] : r.kept)
                    know(name);
            }
        };
        note(m_.scene.refs);
        if (m_.everSaved) note(m_.saved.refs);
        // A name the file shows from the file it nests (again, since an overwrite wrote it
        // nested) is that node's: the newcomer is another node beside it.
        for (const auto& [name, node] : m_.ContentOf(file))
            known.erase(name);
        return known;
    }

    bool FileChange(Step& step, const std::string& file) {
        const std::string stem = Stem(file);
        const Content& nodes = m_.files.at(file).nodes;
        std::vector<std::string> names;
        for (const auto& [name, node] : nodes)
            names.push_back(name);
        const std::string name = Pick(names);
        const std::string letter(1, static_cast<char>(stem[0] - 32));
        step.label = "file " + file + ": ";
        if (kind_ == "file" && Chance(60)) {
            const Vec place = FilePlace();
            step.label += "move " + name + " to " + place.Shown();
            m_.FileMove(file, name, place);
        } else if (kind_ == "file") {
            const int color = Between(40, 99);
            step.label += "colour " + name + " " + std::to_string(color);
            m_.FileColor(file, name, color);
        } else if (kind_ == "fileadd") {
            const std::string added = "F" + letter + std::to_string(++nodeCounter_);
            const std::string parent = Chance(50) ? name : "";
            const Vec place = FilePlace();
            const int color = Between(40, 99);
            step.label += "add " + added + " at " + place.Shown() +
                          (parent.empty() ? "" : " below " + parent);
            m_.FileAdd(file, added, parent, place, color);
        } else if (kind_ == "fileshare") {
            const std::string partner = stem == "b" ? "c.max" : "b.max";
            std::vector<std::string> theirs;
            for (const auto& [other, node] : m_.files.at(partner).nodes) {
                // One reference that knows the name's node renamed and another that takes the
                // new one for its own: which node the name is, the model cannot say.
                bool renamed = false;
                const size_t known = KnownAsGone(file, Model::Shown(other), &renamed).size();
                if (known < 2 && !(renamed && known > 0)) theirs.push_back(Model::Shown(other));
            }
            if (theirs.empty()) return false;
            const std::string shared = Pick(theirs);
            // A name the file's own node had is that node's again.
            const std::set<std::string> known = KnownAsGone(file, shared);
            const std::string added = known.empty()
                                          ? shared + "~" + stem + std::to_string(++nodeCounter_)
                                          : *known.begin();
            const std::string parent = Chance(50) ? name : "";
            const Vec place = FilePlace();
            const int color = Between(40, 99);
            step.label += "add " + added + " at " + place.Shown() +
                          (parent.empty() ? "" : " below " + parent) + " (a name of " + partner +
                          ")";
            m_.FileAdd(file, added, parent, place, color);
        } else if (kind_ == "filedelete") {
            // The file keeps a node of its own.
            if (names.size() < 2) return false;
            step.label += "delete " + name;
            m_.FileDelete(file, name);
        } else if (kind_ == "filerename") {
            const std::string to = "N" + letter + std::to_string(++nodeCounter_);
            step.label += "rename " + name + " to " + to;
            m_.FileRename(file, name, to);
        } else {
            std::vector<std::string> parents = {""};
            for (const std::string& other : names) {
                bool below = false;
                for (std::string at = other; !at.empty() && !below; at = nodes.at(at).parent)
                    below = at == name;
                if (!below && nodes.at(name).parent != other) parents.push_back(other);
            }
            if (nodes.at(name).parent.empty()) parents.erase(parents.begin());
            if (parents.empty()) return false;
            const std::string parent = Pick(parents);
            step.label += parent.empty() ? "unlink " + name : "link " + name + " to " + parent;
            m_.FileParent(file, name, parent);
        }
        m_.files.at(file).unreadable = false;
        ++fileVersion_[stem];
        BuildVersion(file, step.label);
        step.script = "deleteFile " + Quote(PathOf(file)) + "\n" + "check (copyFile " +
                      Quote(Version(file)) + " " + Quote(PathOf(file)) + ") \"the new file comes\"";
        return true;
    }

    // A referenced file that cannot be read: damaged, cut short, empty (still being written) or
    // deleted. Only a file that one reference names itself and no other reads, while no
    // reference is away; and the saved shot, reopened, has at most one such reference (else
    // two would be away, or a nested file could not be read).
    std::vector<std::string> SpoilableFiles() const {
        std::vector<std::string> files;
        if (m_.Away()) return files;
        auto users = [&](const std::vector<Ref>& refs, const std::string& file) {
            int count = 0;
            bool direct = true;
            for (const Ref& r : refs)
                if (m_.Uses(r, file)) ++count, direct = direct && r.file == file;
            return direct ? count : 2;
        };
        for (const std::string& file : BaseFiles())
            if (users(m_.scene.refs, file) == 1 &&
                (!m_.everSaved || users(m_.saved.refs, file) < 2))
                files.push_back(file);
        return files;
    }

    bool Damage(Step& step) {
        const std::vector<std::string> files = SpoilableFiles();
        if (files.empty()) return false;
        const std::string file = Pick(files);
        step.script = Spoil(file, step.label);
        return true;
    }

    // The statements that leave the file unreadable, in one of the ways; the label says which.
    std::string Spoil(const std::string& file, std::string& label) {
        const std::string how =
            Pick(std::vector<std::string>{"damaged", "cut", "empty", "deleted"});
        label = "file " + file + " " + how;
        std::string script = "deleteFile " + Quote(PathOf(file));
        if (how != "deleted") {
            const fs::path bad =
                root_ / "lib" / (Stem(file) + ".bad" + std::to_string(++badFiles_) + ".max");
            std::string bytes;
            if (how == "damaged") bytes = std::string(3000, 'x');
            if (how == "cut") {
                const std::string whole = model::ReadFile(Version(file));
                bytes = whole.substr(0, whole.size() / 2);
            }
            model::WriteFile(bad, bytes);
            script += "\ncheck (copyFile " + Quote(bad.string()) + " " + Quote(PathOf(file)) +
                      ") \"the bad file comes\"";
        }
        m_.Damage(file);
        return script;
    }

    // Another user replaces the reference's file, or leaves it unreadable, while a reload reads
    // it: at the first notice of a merged file ("midmerge"), or of a node deleted
    // ("midunload": the reload takes the old nodes away before it merges).
    bool MidLoad(Step& step) {
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!m_.WaitsForAway(r->id) && !Unreadable(*r) && IsBase(r->file)) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string file = m_.FindRef(id)->file;
        const std::string notice = kind_ == "midmerge" ? "filePostMerge" : "nodePreDelete";
        const std::vector<std::string> spoilable = SpoilableFiles();
        const bool spoil =
            Chance(30) && std::find(spoilable.begin(), spoilable.end(), file) != spoilable.end();
        step.label = "reload " + id;
        Apply([&] { m_.Reload(id); }, step);
        std::string change, what;
        if (spoil) {
            change = Spoil(file, what);
        } else {
            // One of the changes a file step makes (a move or a colour when another is not
            // taken or cannot be made).
            Step made;
            const std::string kind = kind_;
            kind_ = Pick(std::vector<std::string>{"file", "fileadd", "filedelete", "filerename",
                                                  "fileparent", "fileshare"});
            if (kind_ == "fileshare" &&
                ((Stem(file) != "b" && Stem(file) != "c") || !Allowed("fileshare")))
                kind_ = "fileadd";
            if (!FileChange(made, file)) {
                kind_ = "file";
                FileChange(made, file);
            }
            kind_ = kind;
            what = made.label;
            change = made.script;
        }
        step.label += " while another user's change lands (" + what + ") at " + notice;
        std::string body;
        for (std::istringstream lines(change); std::getline(lines, what);)
            body += "    " + what + "\n";
        step.script = "secondUser = false\nfn secondUserSaves = if not secondUser do (\n"
                      "    secondUser = true\n" +
                      body + ")\ncallbacks.addScript #" + notice +
                      " \"secondUserSaves()\" id:#secondUser\n"
                      "reloaded = " +
                      Helper(id) +
                      ".Reload()\ncallbacks.removeScripts id:#secondUser\n"
                      "check secondUser \"the other user's change landed during the reload\"\n" +
                      Cleared("check (reloaded == 1) \"reloaded\"");
        return true;
    }

    // The good file back, as it was.
    bool RestoreFile(Step& step) {
        std::vector<std::string> files;
        for (const auto& [file, state] : m_.files)
            if (state.unreadable) files.push_back(file);
        if (files.empty()) return false;
        const std::string file = Pick(files);
        step.label = "file " + file + " restored";
        step.script = "deleteFile " + Quote(PathOf(file)) + "\n" + "check (copyFile " +
                      Quote(Version(file)) + " " + Quote(PathOf(file)) +
                      ") \"the good file comes\"";
        m_.Restore(file);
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
        // A file that cannot be read: the reload answers false and changes nothing, not even
        // the undo list.
        if (Unreadable(*m_.FindRef(id))) {
            step.label += " (its file cannot be read)";
            step.script = "check (" + Helper(id) + ".Reload() == 0) \"the reload answers false\"";
        } else {
            step.script = Cleared("check (" + Helper(id) + ".Reload() == 1) \"reloaded\"");
        }
        Apply([&] { m_.Reload(id); }, step);
        return true;
    }

    bool Unreadable(const Ref& r) const {
        for (std::string at = r.file; !at.empty(); at = m_.files.at(at).nested)
            if (m_.files.at(at).unreadable) return true;
        return false;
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
        if (Unreadable(*away)) {
            step.label = "load " + id + " (its file cannot be read)";
            step.script = "check (" + Helper(id) + ".Reload() == 0) \"the load answers false\"";
            return true;
        }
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
        for (std::string at = file; !at.empty(); at = m_.files.at(at).nested)
            if (m_.files.at(at).unreadable) return false;
        const std::string id = NewRefId();
        step.label = "add " + id + " of " + file;
        spelled_[id] = Spelling(file);
        step.script = Cleared(
            "(\n    local h = Torvanes.AddTorvane " + Quote(spelled_[id]) +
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
                for (const auto& [key, other] : m_.scene.nodes)
                    free = free && Model::Shown(key) != Model::Shown(name);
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
            if (!m_.WaitsForAway(r->id) && !Unreadable(*r)) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string copy = NewRefId();
        spelled_[copy] = spelled_[id];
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
        std::vector<const Ref*> refs;
        for (const Ref* r : Refs(true))
            if (!Unreadable(*r)) refs.push_back(r);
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
        // The settings are no edits: the undo list stays as it is, across them.
        step.script = Helper(id) + ".PersistRef = " + (on ? "true" : "false") + "\n" + Helper(id) +
                      ".PersistReloadType = " + std::to_string(policy);
        Apply([&] { m_.Persist(id, on, policy); }, step);
        return true;
    }

    // The reference's file written with what the user sees of it; the undo list stays. The file
    // may be another reference's too, or nested in another reference's file ("overwriteshared").
    bool Overwrite(Step& step) {
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (SharedFile(*r) == (kind_ == "overwriteshared")) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string file = m_.FindRef(id)->file;
        step.label =
            "overwrite " + id + (kind_ == "overwriteshared" ? " (its file is shared)" : "");
        Apply([&] { m_.Overwrite(id); }, step);
        step.script = "check (" + Helper(id) + ".Overwrite() == 1) \"the overwrite answers\"";
        TakeAside(step, file);
        NextVersionWritten(file, step.label);
        return true;
    }

    // Another reference reads the reference's file: its own, or one nesting it.
    bool SharedFile(const Ref& r) const {
        for (const Ref& other : m_.scene.refs)
            if (other.id != r.id && m_.Uses(other, r.file)) return true;
        return false;
    }

    // A file the plug-in wrote is the next version of the file, for a later restore.
    void NextVersionWritten(const std::string& file, const std::string& what) {
        if (!IsBase(file)) return;
        ++fileVersion_[Stem(file)];
        BuildVersion(file, what);
    }

    // The reference's content saved as a new file in lib/ (the reference keeps its own).
    bool SaveAs(Step& step) {
        const std::vector<const Ref*> refs = Refs(true);
        if (refs.empty()) return false;
        const std::string id = Pick(refs)->id;
        const std::string target =
            Stem(m_.FindRef(id)->file) + ".save" + std::to_string(++copyCounter_) + ".max";
        step.label = "save " + id + " as " + target;
        Apply([&] { m_.SaveAs(id, target); }, step);
        step.script =
            "check (" + Helper(id) + ".SaveAs " + Quote(Lib(target)) + " == 1) \"saved as\"";
        TakeAside(step, target);
        return true;
    }

    // Overwrite or Save As of a reference whose file nests another, while the nested file is
    // moved away or deleted; then the nested file comes back (moved back, or its last version
    // copied in place).
    bool NestedAway(Step& step) {
        // Overwrite only of a file no other reference reads (as the "overwrite" steps).
        const bool overwrite = Chance(50);
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!m_.files.at(r->file).nested.empty() && !Unreadable(*r) &&
                !(overwrite && SharedFile(*r)))
                ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string file = m_.FindRef(id)->file;
        const std::string nested = m_.files.at(file).nested;
        const bool moved = Chance(50);
        const std::string away = Lib(nested) + ".away";
        step.label = nested + (moved ? " moved away" : " deleted") + ", ";
        step.script = moved ? "check (renameFile " + Quote(Lib(nested)) + " " + Quote(away) +
                                  ") \"the nested file is moved away\"\n"
                            : "check (deleteFile " + Quote(Lib(nested)) +
                                  ") \"the nested file is deleted\"\n";
        std::string target = file;
        if (overwrite) {
            step.label += "overwrite " + id;
            Apply([&] { m_.Overwrite(id, true); }, step);
            step.script += "check (" + Helper(id) + ".Overwrite() == 1) \"the overwrite answers\"";
        } else {
            target = Stem(file) + ".save" + std::to_string(++copyCounter_) + ".max";
            step.label += "save " + id + " as " + target;
            Apply([&] { m_.SaveAs(id, target, true); }, step);
            step.script +=
                "check (" + Helper(id) + ".SaveAs " + Quote(Lib(target)) + " == 1) \"saved as\"";
        }
        step.label += ", " + nested + " back";
        TakeAside(step, target, nested);
        if (moved) {
            step.script += "\ncheck (renameFile " + Quote(away) + " " + Quote(Lib(nested)) +
                           ") \"the nested file is back\"";
        } else {
            step.script += "\ncheck (copyFile " + Quote(Version(nested)) + " " +
                           Quote(Lib(nested)) + ") \"the nested file is back\"";
            ++m_.files.at(nested).version;
        }
        if (overwrite) NextVersionWritten(file, step.label);
        return true;
    }

    // The written file and the files it nests (but the one away) copied aside right after the
    // write, where the nested names find only those copies.
    void TakeAside(Step& step, const std::string& file, const std::string& away = "") {
        const fs::path folder = o_.work / "written" / ("s" + std::to_string(step.number));
        step.written.copy = (folder / fs::path(PathOf(file)).filename()).string();
        step.script += "\ncheck (makeDir " + Quote(folder.string()) +
                       " all:true) \"a folder for the written file\"\ncheck (copyFile " +
                       Quote(PathOf(file)) + " " + Quote(step.written.copy) +
                       ") \"the written file is taken aside\"";
        for (std::string at = m_.files.at(file).nested; !at.empty(); at = m_.files.at(at).nested)
            if (at != away && !m_.files.at(at).unreadable)
                step.script += "\ncheck (copyFile " + Quote(Lib(at)) + " " +
                               Quote((folder / at).string()) + ") \"a nested file taken aside\"";
        // What a reference of it shows, by the name "W".
        const Content content = m_.ContentOf(file);
        std::multimap<std::string, std::string> shown;
        for (const auto& [name, node] : content) {
            Vec world;
            for (std::string up = name; !up.empty(); up = content.at(up).parent)
                world = world + content.at(up).local;
            shown.emplace("W:" + Model::Shown(name),
                          world.Shown() + "<" +
                              (node.parent.empty() ? "-" : "W:" + Model::Shown(node.parent)) + "#" +
                              std::to_string(node.color));
        }
        step.written.expected = Model::Grouped(shown);
        step.written.expected["count"] = std::to_string(content.size());
        step.written.expected["helpers"] = "W";
        step.written.expected["ref.W"] = step.written.copy + "/" + std::to_string(content.size());
    }

    // The file name changed to a copy of the file made now, or back to the file.
    bool FileName(Step& step) {
        std::vector<std::string> ids;
        for (const Ref* r : Refs(true))
            if (!m_.WaitsForAway(r->id) && !Unreadable(*r)) ids.push_back(r->id);
        if (ids.empty()) return false;
        const std::string id = Pick(ids);
        const std::string file = m_.FindRef(id)->file;
        const std::string origin = Stem(file) + ".max";
        std::string target = origin;
        // Back to a file that cannot be read: not while it is so.
        for (std::string at = origin; !at.empty(); at = m_.files.at(at).nested)
            if (file != origin && m_.files.at(at).unreadable) return false;
        step.script.clear();
        if (file == origin) {
            target = Stem(file) + ".copy" + std::to_string(++copyCounter_) + ".max";
            step.script = "check (copyFile " + Quote(PathOf(file)) + " " + Quote(PathOf(target)) +
                          ") \"the copy is made\"\n";
            m_.CopyFile(file, target);
        }
        spelled_[id] = Spelling(target);
        step.label = "file name of " + id + " to " + spelled_[id];
        step.script = Cleared(step.script + Helper(id) + ".FileName = " + Quote(spelled_[id]));
        Apply([&] { m_.SetFile(id, target); }, step);
        return true;
    }

    // The previous version's shot (tests/data/shots/links_previous.max) opened in place of the
    // shot, with the files it references put beside it: "t7P.max" as that version wrote it,
    // "t7A.max" too, or as another session changed it, or away (only while every other file can
    // be read: one reference away at a time).
    bool OldShot(Step& step) {
        std::vector<KeptA> ways = {KeptA::Written, KeptA::Changed};
        bool othersReadable = true;
        for (const auto& [file, state] : m_.files)
            othersReadable = othersReadable && (!state.unreadable || IsKept(file));
        if (othersReadable) ways.push_back(KeptA::Away);
        const KeptA a = Pick(ways);
        const fs::path kept = o_.work / "kept";
        step.label = std::string("open the previous version's shot, t7A.max ") +
                     (a == KeptA::Written   ? "as written"
                      : a == KeptA::Changed ? "changed"
                                            : "away");
        oldShot_ = true;
        for (const std::string file : {"t7A.max", "t7P.max"}) {
            // The file as put in place is its next version, for a later restore.
            ++fileVersion_[Stem(file)];
            const bool changed = a == KeptA::Changed && file == "t7A.max";
            fs::copy_file(kept / (changed ? "t7A_changed.max" : file), Version(file),
                          fs::copy_options::overwrite_existing);
            step.script += "deleteFile " + Quote(PathOf(file)) + "\n";
            if (a != KeptA::Away || file != "t7A.max")
                step.script += "check (copyFile " + Quote(Version(file)) + " " +
                               Quote(PathOf(file)) + ") \"the kept file is in place\"\n";
        }
        step.script += "deleteFile " + Quote(Shot()) + "\ncheck (copyFile " +
                       Quote((kept / "links_previous.max").string()) + " " + Quote(Shot()) +
                       ") \"the kept shot is in place\"\ncheck (loadMaxFile " + Quote(Shot()) +
                       ") \"the previous version's shot opens\"";
        Apply([&] { OpenPreviousShot(m_, a); }, step);
        for (const std::string id : {"t7A", "t7P"})
            spelled_[id] = id + ".max";
        savedSpelled_ = spelled_;
        return true;
    }

    bool Save(Step& step) {
        savedSpelled_ = spelled_;
        step.label = "save the shot";
        step.script = "check (saveMaxFile " + Quote(Shot()) + ") \"the shot is saved\"";
        m_.Save();
        return true;
    }

    // Saved with the references merged, for another process to open (as a render node would);
    // quiet, as a batch save is, so a reference left out is named in the listener only.
    bool MergedSave(Step& step) {
        step.merged = true;
        step.save.file =
            (root_ / "shots" / ("merged" + std::to_string(step.number) + ".max")).string();
        step.save.expected = m_.Merged();
        if (const Ref* away = m_.Away()) {
            step.save.away = away->id;
            step.save.awayFile = away->file;
        }
        step.label = "merged save merged" + std::to_string(step.number) + ".max";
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
                now->shown.emplace(line.substr(1, space - 1),
                                   space == std::string::npos ? "" : line.substr(space + 1));
            } else {
                (now ? now->other : before).push_back(line);
            }
        }
        for (auto& [number, s] : seen)
            s.view = Model::Grouped(s.shown);
        const std::map<int, Seen> written = ReadWritten(session);
        for (const Step& step : session) {
            history_.push_back(step.label);
            const Seen& s = seen[step.number];
            std::vector<std::string> diff;
            if (!s.reached) diff.push_back("the session did not reach this step");
            if (s.reached) Compare(step.expected, s.view, diff);
            if (s.reached && step.merged) CheckMerged(step, s, diff);
            if (s.reached && !step.written.copy.empty()) {
                auto w = written.find(step.number);
                if (w == written.end() || !w->second.reached) {
                    diff.push_back("the written file was not read (" + name + "w.out)");
                } else {
                    std::vector<std::string> wdiff;
                    Compare(step.written.expected, w->second.view, wdiff);
                    for (const std::string& d : wdiff)
                        diff.push_back("the written file " + d);
                }
            }
            if (s.reached && step.manager) {
                const std::vector<std::string> rows = ManagerRowsSeen(step.number);
                if (rows != step.rows) {
                    std::string want, got;
                    for (const std::string& r : step.rows)
                        want += (want.empty() ? "" : " | ") + r;
                    for (const std::string& r : rows)
                        got += (got.empty() ? "" : " | ") + r;
                    diff.push_back("manager rows: expected " + want + ", seen " + got);
                }
            }
            if (diff.empty()) continue;
            model::ReportDifference(o_.seed, step.number, name, status, history_, diff,
                                    s.reached ? s.other : before);
            std::cout << "cause: " << step.kind << ": " << What(diff.front()) << "\n";
            PrintReplay(step.number);
            return false;
        }
        return true;
    }

    // The files the session wrote and took aside, each referenced in a scene of its own by a
    // process of its own (the files they nest are only those taken aside with them).
    std::map<int, Seen> ReadWritten(const std::vector<Step>& session) {
        std::string script =
            "fileIn \"refmodel.ms\"\nTorvanes.ShowDuplicatedNamesWarning = false\n";
        bool any = false;
        for (const Step& step : session) {
            if (step.written.copy.empty() || !fs::exists(step.written.copy)) continue;
            any = true;
            script += "format \"@step %\\n\" " + std::to_string(step.number) +
                      "\nresetMaxFile #noPrompt\n(\n    local h = Torvanes.AddTorvane " +
                      Quote(step.written.copy) +
                      "\n    if h != undefined do h.name = \"W\"\n)\nreadAll()\n";
        }
        std::map<int, Seen> seen;
        if (!any) return seen;
        const std::string name = "session" + std::to_string(sessions_) + "w";
        model::WriteFile(o_.work / (name + ".ms"), script);
        // The project's lib/ is out of reach meanwhile: a name the written file holds finds only
        // what was taken aside with it.
        const fs::path lib = root_ / "lib", hidden = root_ / "lib.hidden";
        fs::rename(lib, hidden);
        model::RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out"));
        fs::rename(hidden, lib);
        Seen* now = nullptr;
        std::istringstream out(model::ReadFile(o_.work / (name + ".out")));
        for (std::string line; std::getline(out, line);) {
            int number = 0;
            if (std::sscanf(line.c_str(), "@step %d", &number) == 1) {
                now = &seen[number], now->reached = true;
            } else if (now && line.size() > 1 && line[0] == '=') {
                const size_t space = line.find(' ');
                now->shown.emplace(line.substr(1, space - 1),
                                   space == std::string::npos ? "" : line.substr(space + 1));
            }
        }
        for (auto& [number, s] : seen)
            s.view = Model::Grouped(s.shown);
        return seen;
    }

    // What a difference is about, without its node and values.
    static std::string What(const std::string& diff) {
        if (diff.rfind("manager rows:", 0) == 0) return "the manager's rows";
        const std::string written = "the written file ";
        if (diff.rfind(written, 0) == 0) return written + What(diff.substr(written.size()));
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
    std::pair<int, std::string> current_{0, "(setting up)"}; // the step the model is at
    fs::path root_;                                          // the project folder
    int moves_ = 0;
    std::map<std::string, std::string> spelled_;      // reference -> its file as it names it
    std::map<std::string, std::string> savedSpelled_; // as the saved shot names them
    int badFiles_ = 0;
    bool managerOpen_ = false; // in the session being made
    bool oldShot_ = false;     // the previous version's shot was opened: its files are changed too
};

Options Parse(int argc, char** argv) {
    Options o;
    model::ParseOptions(
        argc, argv, o,
        [&](const std::string& arg, const model::OptionValue&) {
            if (arg != "--trace") return false;
            o.trace = true;
            return true;
        },
        std::string("usage: refmodel_test --maxhost FILE --plugins DIR --work DIR "
                    "[--seed N] [--steps N] [--without kind,...] [--trace]\n  kinds of steps: ") +
            kKinds);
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
