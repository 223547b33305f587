// A seeded run of user steps against maxhost over a referenced file that holds every record
// family, each step checked against the model of what the user expects (model.h).
//
// Each host session is one maxhost process, as a user restarting the host: its steps are
// written as one MAXScript file in the work folder, each step followed by a reading of every
// row. A change of the referenced file is made by a maxhost process of its own, which opens the
// file's current version and saves the next one; the session puts that version in place of
// "asset.max" at the step where the file changes, as another session would have saved it.
//
// Besides edits, file changes, reloads, saves and reopens, steps keep the reference in the scene
// with a reload type, merge it, save the scene merged (read by a process of its own), save and
// reopen while it is unloaded, reopen the shot inside the running session, try `max undo` right
// after an operation that cleared the undo list, and edit a copy on its own (saved, opened and
// reloaded). --families takes groups of families (table.h, Groups).
//
// A failure prints the seed, the step, the steps so far and the difference; the same seed with
// --steps set to the failing step replays it.
#include "model.h"
#include "run.h"
#include "script.h"
#include "table.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace model {
namespace {

struct Options : RunOptions {
    std::vector<std::string> families; // empty: every family
    // Rows left unedited: "row", "row:kind" (a kind of list edit), "row:file-kind" (the file's
    // edits of the kind), "row.value" (an item value); a family's name leaves the family out.
    std::vector<std::string> skip;
    std::vector<std::string> notUndoable; // rows whose edits the host cannot undo
};

// A file a step writes, read by a process of its own after the session: what it shows.
struct SideCheck {
    std::string script; // after the prelude: opens the file, sets theRef
    View expected;
};

struct Step {
    int number = 0;
    std::string label;
    std::string script;
    View expected;
    // Readings of a copy of the reference the step makes: its script prints "@copy <step> <k>"
    // before each, with theRef set to the copy, and goes back to "@step <step>" at its end.
    std::vector<View> copies;
    std::vector<SideCheck> checks;
    bool endsSession = false; // the reference is gone from the scene: the next session reopens
};

struct Seen {
    View view;
    std::map<size_t, View> copies;
    std::vector<std::string> other; // listener lines: errors, messages
    bool reached = false;
};

// The functions every script of the run shares, and the reading of every row.
std::string Prelude(const Table& table) {
    std::string s = R"(-- Written by the model test: what every session and file change shares.
global theRef = undefined
fn check cond what = if not cond do throw ("check failed: " + what)
fn rnd x = (floor (x + 0.5)) as integer
fn pt p = (rnd p.x) as string + "," + (rnd p.y) as string + "," + (rnd p.z) as string
fn col c = (rnd c.r) as string + "," + (rnd c.g) as string + "," + (rnd c.b) as string
fn J a = (
    local s = ""
    for i = 1 to a.count do (if i > 1 do s += "|"; s += a[i] as string)
    s
)
-- A node of the reference looked at (in a file's own session, of the scene); more than one of
-- a name is an error.
fn N name = (
    local pool = if theRef == undefined then (for o in objects collect o) else theRef.GetNodes()
    local found = for n in pool where n.name == name collect n
    if found.count != 1 do throw ("nodes named " + name + ": " + found.count as string)
    found[1]
)
fn excludes light n = (findItem light.excludeList n) != 0
fn setExcluded light n state = (
    local now = for x in light.excludeList where x != n collect x
    if state do append now n
    light.excludeList = now
)
fn show id v = format "=% %\n" id v
-- Names that appear more than once: of the scene with one reference, else of the reference.
fn twice = (
    local pool = if theRef == undefined or Torvanes.NumTorvanes() == 1 then (for o in objects collect o)
        else theRef.GetNodes()
    local names = for n in pool collect n.name
    local out = #()
    for i = 1 to names.count do
        for j = i + 1 to names.count do
            if names[i] == names[j] and (findItem out names[i]) == 0 do append out names[i]
    J out
)
fn readAll = (
    show "scene.twice" (twice())
)";
    for (const Family* f : table.families()) {
        for (const ValueRow& r : f->values)
            s += "    try (show " + Quote(r.id) + " ((" + r.read + ") as string)) catch (show " +
                 Quote(r.id) + " (\"!\" + getCurrentException()))\n";
        for (const ListRow& r : f->lists) {
            s += "    try (\n        local l = " + r.list + "\n";
            s += "        show " + Quote(r.id + ".names") + " (J (" + r.names + "))\n";
            if (!r.active.empty())
                s +=
                    "        show " + Quote(r.id + ".active") + " ((" + r.active + ") as string)\n";
            for (const ItemValue& v : r.values)
                s += "        show " + Quote(r.id + "." + v.id) + " (J (" + v.read + "))\n";
            s += "    ) catch (show " + Quote(r.id + ".names") +
                 " (\"!\" + getCurrentException()))\n";
        }
    }
    return s + "    ok\n)\n";
}

// The script of an edit, by the user (positions among what the user sees) or in the file.
std::string Render(const Model& m, const Op& op, bool local) {
    if (const ValueRow* row = m.table().value(op.row)) {
        const std::string& set = local && !row->localSet.empty() ? row->localSet : row->set;
        return Fill(set, {{"V", op.value.literal}});
    }
    const ListRow& row = *m.table().list(op.row);
    auto pos = [&](const std::string& item) {
        return std::to_string(local ? m.SeenPosition(op.row, item) : m.FilePosition(op.row, item));
    };
    // The file's new items of a list of alike names take the name they share.
    const std::string name = Quote(!local && !row.sameName.empty() ? row.sameName : op.name);
    std::string stmt;
    switch (op.kind) {
    case Op::Insert:
        stmt = Fill(row.insert, {{"P", pos(op.item)}, {"NAME", name}});
        break;
    case Op::Append:
        stmt = Fill(row.append, {{"NAME", name}});
        break;
    case Op::Front:
        stmt = Fill(row.front, {{"NAME", name}});
        break;
    case Op::Move: {
        // Its place once moved: before the item named, among the others.
        std::vector<std::string> others;
        for (const SeenItem& item : m.Seen(row, m.loaded, m.local))
            if (item.id != op.item) others.push_back(item.id);
        const auto at = std::find(others.begin(), others.end(), op.name) - others.begin();
        stmt = Fill(row.move, {{"P", pos(op.item)}, {"Q", std::to_string(at + 1)}});
        break;
    }
    case Op::Remove:
        stmt = Fill(row.remove, {{"P", pos(op.item)}});
        break;
    case Op::Rename:
        stmt = Fill(row.rename, {{"P", pos(op.item)}, {"NAME", Quote(op.name)}});
        break;
    case Op::Activate:
        stmt = Fill(row.setActive, {{"P", pos(op.item)}});
        break;
    case Op::ItemValue: {
        for (const ItemValue& v : row.values)
            if (v.id == op.valueId)
                stmt = Fill(v.set, {{"P", pos(op.item)}, {"V", op.value.literal}});
        break;
    }
    default:
        break;
    }
    // The value that tells the file's new item from the others of its name.
    if (!local && op.kind != Op::ItemValue && !op.valueId.empty()) {
        const std::string at = op.kind == Op::Front ? "1"
                               : op.kind == Op::Insert
                                   ? pos(op.item)
                                   : std::to_string(m.disk.lists.at(op.row).items.size() + 1);
        for (const ItemValue& v : row.values)
            if (v.id == op.valueId)
                stmt += "\n    " + Fill(v.set, {{"P", at}, {"V", op.value.literal}});
    }
    return "(\n    local l = " + row.list + "\n    " + stmt + "\n)";
}

std::string Describe(const Op& op) {
    static const char* kinds[] = {"set",    "insert",     "append", "remove", "rename",
                                  "active", "item-value", "front",  "move"};
    std::string out = op.row + " " + kinds[op.kind];
    if (!op.item.empty()) out += " " + op.item;
    if (!op.name.empty()) out += " " + op.name;
    if (!op.valueId.empty()) out += " " + op.valueId;
    if (!op.value.shown.empty()) out += " " + op.value.shown;
    return out;
}

class Run {
public:
    Run(const Options& o, const Table& table) : o_(o), table_(table), m_(table), rng_(o.seed) {}

    int Go() {
        fs::create_directories(o_.work);
        Setup();
        int number = 0;
        bool first = true;
        while (number < o_.steps) {
            std::vector<Step> session;
            std::string script = "fileIn \"model.ms\"\n";
            if (first) {
                script += "theRef = Torvanes.AddTorvane \"asset.max\"\n"
                          "check (theRef != undefined) \"the reference\"\n";
            } else {
                Step reopen;
                reopen.number = ++number;
                reopen.label = "reopen the shot" + KeptLabel();
                m_.Reopen();
                reopen.script = "check (loadMaxFile \"shot.max\") \"the shot opens\"\n"
                                "theRef = Torvanes.GetTorvane 1";
                reopen.expected = m_.Show();
                session.push_back(reopen);
            }
            script += "Torvanes.ShowDuplicatedNamesWarning = false\n";
            first = false;
            while (number < o_.steps) {
                if (m_.everSaved && Allowed("reopen") && Chance(5)) break; // the user reopens
                session.push_back(Next(++number));
                if (session.back().endsSession) break;
            }
            for (const Step& step : session) {
                script += "format \"@step %\\n\" " + std::to_string(step.number) + "\n" +
                          step.script + "\n";
                script += "readAll()\n";
            }
            if (!Check(session, script)) return 1;
        }
        std::cout << "model_test: seed " << o_.seed << ", " << number << " steps in " << sessions_
                  << " sessions and " << fileVersions_ << " file changes: as the user expects\n";
        return 0;
    }

private:
    bool Chance(int percent) { return std::uniform_int_distribution<int>(1, 100)(rng_) <= percent; }
    template <class T> const T& Pick(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }

    void Setup() {
        std::string script = "fileIn \"model.ms\"\nresetMaxFile #noPrompt\n";
        for (const Family* f : table_.families())
            script += "-- " + f->name + "\n" + f->setup + "\n";
        script += "check (saveMaxFile \"asset.v0.max\") \"the file is saved\"\n"
                  "check (saveMaxFile \"asset.max\") \"the file is saved\"\n";
        // The first process makes the work folder; the prelude goes in once it is there.
        const fs::path out = o_.work.parent_path() / (o_.work.filename().string() + ".out");
        if (RunMaxhost(o_, {"--fresh-work", o_.work.string()}, out))
            Fail("cannot make the work folder " + o_.work.string());
        WriteFile(o_.work / "model.ms", Prelude(table_));
        WriteFile(o_.work / "no_dialogs.answers", "unanswered fail\n");
        WriteFile(o_.work / "setup.ms", script);
        if (RunMaxhost(o_, Args("setup.ms"), o_.work / "setup.out") != 0) {
            std::cout << ReadFile(o_.work / "setup.out");
            Fail("the referenced file could not be made");
        }
    }

    std::vector<std::string> Args(const std::string& script) const {
        return {"--ini", (o_.work / "3dsmax.ini").string(), "--answers",
                (o_.work / "no_dialogs.answers").string(), (o_.work / script).string()};
    }

    // The next step, chosen by weight among those that make sense now.
    Step Next(int number) {
        Step step;
        step.number = number;
        struct Choice {
            const char* kind;
            int weight;
            void (Run::*make)(Step&);
        };
        std::vector<Choice> all = {{"edit", 36, &Run::Edit},      {"file", 8, &Run::FileChange},
                                   {"reload", 6, &Run::Reload},   {"save", 6, &Run::Save},
                                   {"reset", 2, &Run::Reset},     {"duplicate", 3, &Run::Duplicate},
                                   {"persist", 2, &Run::Persist}, {"merged", 1, &Run::MergedSave}};
        // A reference kept in the scene is not taken away by an unload.
        if (!m_.persist) {
            all.push_back({"unload", 4, &Run::UnloadReload});
            all.push_back({"unloadsave", 1, &Run::UnloadSave});
        }
        if (m_.everSaved) {
            all.push_back({"merge", 1, &Run::Merge});
            all.push_back({"reopenhere", 1, &Run::ReopenHere});
        }
        if (!m_.undo.empty()) all.push_back({"undo", 10, &Run::Undo});
        if (!m_.redo.empty()) all.push_back({"redo", 5, &Run::Redo});
        if (HasCategories()) all.push_back({"category", 2, &Run::ResetCategory});
        std::vector<Choice> choices;
        for (const Choice& c : all)
            if (Allowed(c.kind)) choices.push_back(c);
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        int roll = std::uniform_int_distribution<int>(1, total)(rng_);
        for (const Choice& c : choices) {
            if ((roll -= c.weight) > 0) continue;
            (this->*c.make)(step);
            break;
        }
        step.expected = m_.Show();
        return step;
    }

    bool HasCategories() const {
        for (const Family* f : table_.families())
            if (f->category) return true;
        return false;
    }

    void Edit(Step& step) {
        for (int tries = 0;; ++tries) {
            if (tries == 10000) Fail("no row left that the user can edit");
            const std::vector<Op> ops = Kept(m_.LocalOps(Pick(table_.rowIds())));
            if (ops.empty()) continue;
            const Op op = Pick(ops);
            step.label = "edit " + Describe(op);
            const bool undoable = !Listed(o_.notUndoable, op.row);
            step.script = (undoable ? "undo on " : "") + Render(m_, op, true);
            m_.ApplyLocal(op, undoable);
            return;
        }
    }

    void FileChange(Step& step) {
        std::string script = "fileIn \"model.ms\"\ncheck (loadMaxFile \"asset.v" +
                             std::to_string(fileVersions_) + ".max\") \"the file opens\"\n";
        step.label = "file";
        const int count = Chance(70) ? std::uniform_int_distribution<int>(1, 2)(rng_)
                                     : std::uniform_int_distribution<int>(3, 5)(rng_);
        for (int i = 0; i < count; ++i) {
            std::vector<Op> ops;
            for (int tries = 0; ops.empty(); ++tries) {
                if (tries == 10000) Fail("no row left that the file can change");
                ops = Kept(m_.FileOps(Pick(table_.rowIds())), true);
            }
            const Op op = Pick(ops);
            script += Render(m_, op, false) + "\n";
            step.label += (i ? "; " : " ") + Describe(op);
            m_.ApplyFile(op);
        }
        const std::string next = "asset.v" + std::to_string(++fileVersions_) + ".max";
        script += "check (saveMaxFile " + Quote(next) + ") \"the file is saved\"\n";
        const std::string name = "file" + std::to_string(fileVersions_);
        WriteFile(o_.work / (name + ".ms"), script);
        if (RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out")) != 0) {
            std::cout << ReadFile(o_.work / (name + ".out"));
            Fail("the file change of step " + std::to_string(step.number) +
                 " failed: " + step.label);
        }
        step.script = "check (deleteFile \"asset.max\") \"the old file goes\"\n"
                      "check (copyFile " +
                      Quote(next) + " \"asset.max\") \"the new file comes\"";
    }

    // Right after an operation that clears the undo list, the user may try `max undo`: nothing
    // is left to take back.
    void MaybeUndoNothing(Step& step) {
        if (!Allowed("undonothing") || !Chance(25)) return;
        step.label += ", undo";
        step.script += "\nmax undo";
    }

    void Reload(Step& step) {
        step.label = "reload";
        step.script = "check (theRef.Reload() == 1) \"reloaded\"";
        m_.Reload();
        MaybeUndoNothing(step);
    }
    void UnloadReload(Step& step) {
        step.label = "unload, reload";
        step.script = "check (theRef.Unload() == 1) \"unloaded\"\n"
                      "check (theRef.Reload() == 1) \"reloaded\"";
        m_.Reload();
        MaybeUndoNothing(step);
    }
    void Save(Step& step) {
        step.label = "save the shot";
        step.script = "check (saveMaxFile \"shot.max\") \"the shot is saved\"";
        m_.Save();
    }
    // Saved while unloaded; then loaded again, or the shot opened again in this session.
    void UnloadSave(Step& step) {
        step.script = "check (theRef.Unload() == 1) \"unloaded\"\n"
                      "check (saveMaxFile \"shot.max\") \"the shot is saved\"\n";
        m_.Save();
        if (Chance(50)) {
            step.label = "unload, save the shot, reload";
            step.script += "check (theRef.Reload() == 1) \"reloaded\"";
            m_.Reload();
        } else {
            step.label = "unload, save the shot, reopen it here" + KeptLabel();
            step.script += ReopenHereScript();
            m_.Reopen();
        }
    }
    // The shot as last saved opened again inside the running session.
    void ReopenHere(Step& step) {
        step.label = "reopen the shot here" + KeptLabel();
        step.script = ReopenHereScript();
        m_.Reopen();
    }
    static std::string ReopenHereScript() {
        return "check (loadMaxFile \"shot.max\" quiet:true) \"the shot opens\"\n"
               "theRef = Torvanes.GetTorvane 1\n"
               "check (theRef != undefined) \"the reference\"";
    }
    std::string KeptLabel() const {
        return m_.savedPersist
                   ? " (kept in the scene, reload type " + std::to_string(m_.savedPolicy) + ")"
                   : "";
    }
    // Persist in Scene and its reload type: settings, not edits, so the undo list stays.
    void Persist(Step& step) {
        const bool on = !m_.persist || Chance(50);
        const int policy = on ? std::uniform_int_distribution<int>(0, 2)(rng_) : m_.policy;
        step.label = on ? "keep in the scene, reload type " + std::to_string(policy)
                        : "keep in the scene no more";
        step.script = std::string("theRef.PersistRef = ") + (on ? "true" : "false") +
                      "\ntheRef.PersistReloadType = " + std::to_string(policy);
        m_.Persist(on, policy);
    }
    // Saved with the reference merged, as a render node opens it: the scene's own nodes show
    // what the user saw. The session goes on as it was.
    void MergedSave(Step& step) {
        const std::string file = "merged" + std::to_string(step.number) + ".max";
        step.label = "merged save " + file;
        step.script = "Torvanes.SaveTorvanesAsMerged = true\n"
                      "mergedSaved = saveMaxFile " +
                      Quote(file) +
                      " quiet:true\nTorvanes.SaveTorvanesAsMerged = false\n"
                      "check mergedSaved \"the merged save\"";
        View merged = m_.Show();
        merged["merged.refs"] = "0";
        step.checks.push_back({"check (loadMaxFile " + Quote(file) +
                                   " quiet:true) \"the merged save opens\"\n"
                                   "show \"merged.refs\" (Torvanes.NumTorvanes())",
                               merged});
    }
    // Merged into the scene: the reference's nodes become the scene's own, as the user saw them.
    // The session ends there; the next one opens the shot as last saved.
    void Merge(Step& step) {
        step.label = "merge";
        step.script = "theRef.Merge()\ncheck (Torvanes.NumTorvanes() == 0) \"merged\"\n"
                      "theRef = undefined";
        step.endsSession = true;
    }
    void Reset(Step& step) {
        step.label = "reset";
        step.script = "check (theRef.Reset() == 1) \"reset\"";
        m_.Reset();
        MaybeUndoNothing(step);
    }
    void ResetCategory(Step& step) {
        std::vector<int> categories;
        for (const Family* f : table_.families())
            if (f->category) categories.push_back(f->category);
        const int category = Pick(categories);
        step.label = "reset category " + std::to_string(category);
        step.script =
            "Torvanes.AdvancedReset references:#(1) category:#{" + std::to_string(category) + "}";
        m_.ResetCategory(category);
        MaybeUndoNothing(step);
    }
    // The marker of a copy's reading, with theRef on the copy (the reference's second).
    static std::string CopyRead(const Step& step) {
        return "theRef = Torvanes.GetTorvane 2\nformat \"@copy % %\\n\" " +
               std::to_string(step.number) + " " + std::to_string(step.copies.size()) +
               "\nreadAll()\n";
    }
    static std::string CopyGone(const Step& step) {
        return "Torvanes.RemoveTorvanes #(2)\ntheRef = Torvanes.GetTorvane 1\n"
               "format \"@step %\\n\" " +
               std::to_string(step.number);
    }
    void Duplicate(Step& step) {
        // The copy loads the file from disk with the current overrides. Most often it is read
        // and removed; else the user edits it on its own, saves the scene under another name,
        // opens that here, reloads the copy, and then removes it.
        if (m_.persist || !Allowed("copyedits") || Chance(60)) {
            step.label = "duplicate";
            step.script = "Torvanes.DuplicateTorvanes #(1)\n"
                          "check (Torvanes.NumTorvanes() == 2) \"a copy\"\n" +
                          CopyRead(step);
            step.copies.push_back(m_.Show(m_.disk, m_.GiveUpRenamed(m_.loaded, m_.disk, m_.local)));
            step.script += CopyGone(step);
            m_.ClearUndo();
            return;
        }
        Model copy = m_;
        copy.Reload();
        step.label = "duplicate, edit the copy";
        // The user edits the copy once the host has settled it (at the idle point after a load).
        step.script = "Torvanes.DuplicateTorvanes #(1)\n"
                      "check (Torvanes.NumTorvanes() == 2) \"a copy\"\n"
                      "redrawViews(); windows.processPostedMessages()\n"
                      "theRef = Torvanes.GetTorvane 2\n";
        const int edits = std::uniform_int_distribution<int>(1, 3)(rng_);
        for (int i = 0; i < edits; ++i) {
            std::vector<Op> ops;
            for (int tries = 0; ops.empty() && tries < 1000; ++tries)
                ops = Kept(copy.LocalOps(Pick(table_.rowIds())));
            if (ops.empty()) break;
            const Op op = Pick(ops);
            step.label += (i ? "; " : ": ") + Describe(op);
            step.script += "undo on " + Render(copy, op, true) + "\n";
            copy.ApplyLocal(op);
        }
        step.script += CopyRead(step);
        step.copies.push_back(copy.Show());
        const std::string file = "copy" + std::to_string(step.number) + ".max";
        step.label += ", save as " + file + ", open it here, reload the copy";
        step.script += "check (saveMaxFile " + Quote(file) + ") \"saved\"\n" +
                       "check (loadMaxFile " + Quote(file) + " quiet:true) \"opened\"\n" +
                       "check (Torvanes.NumTorvanes() == 2) \"the copy is kept\"\n" +
                       CopyRead(step);
        copy.Reload();
        step.copies.push_back(copy.Show());
        step.script += "check (theRef.Reload() == 1) \"the copy reloads\"\n" + CopyRead(step);
        step.copies.push_back(copy.Show());
        step.script += CopyGone(step);
        // The reference itself was opened again from the scene saved just now.
        m_.Reload();
    }
    void Undo(Step& step) {
        step.label = "undo";
        step.script = "max undo";
        m_.Undo();
    }
    void Redo(Step& step) {
        step.label = "redo";
        step.script = "max redo";
        m_.Redo();
    }

    // Runs a session and compares each step's reading with the model.
    bool Check(const std::vector<Step>& session, const std::string& script) {
        const std::string name = "session" + std::to_string(++sessions_);
        WriteFile(o_.work / (name + ".ms"), script);
        const int status = RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out"));
        std::map<int, Seen> seen;
        std::istringstream out(ReadFile(o_.work / (name + ".out")));
        Seen* now = nullptr;
        View* into = nullptr;
        std::vector<std::string> before;
        for (std::string line; std::getline(out, line);) {
            int number = 0;
            size_t copy = 0;
            if (std::sscanf(line.c_str(), "@step %d", &number) == 1) {
                now = &seen[number], now->reached = true, into = &now->view;
            } else if (std::sscanf(line.c_str(), "@copy %d %zu", &number, &copy) == 2) {
                now = &seen[number], into = &now->copies[copy];
            } else if (now && line.size() > 1 && line[0] == '=') {
                const size_t space = line.find(' ');
                const std::string id = line.substr(1, space - 1);
                const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
                (*into)[id] = value;
            } else {
                (now ? now->other : before).push_back(line);
            }
        }
        for (const Step& step : session) {
            history_.push_back(step.label);
            const Seen& s = seen[step.number];
            std::vector<std::string> diff;
            if (!s.reached) diff.push_back("the session did not reach this step");
            Compare(step.expected, s.view, "", diff, s.reached);
            for (size_t k = 0; k < step.copies.size(); ++k) {
                auto got = s.copies.find(k);
                if (got == s.copies.end() && s.reached)
                    diff.push_back("copy " + std::to_string(k) + ": not read");
                else if (got != s.copies.end())
                    Compare(step.copies[k], got->second, "copy " + std::to_string(k) + " ", diff,
                            true);
            }
            for (size_t k = 0; k < step.checks.size() && s.reached && diff.empty(); ++k)
                SideRead(step, k, diff);
            if (diff.empty()) continue;
            ReportDifference(o_.seed, step.number, name, status, history_, diff,
                             s.reached ? s.other : before);
            std::cout << "replay: --seed " << o_.seed << " --steps " << step.number
                      << Listing("--families", o_.families) << Listing("--skip", o_.skip)
                      << Listing("--not-undoable", o_.notUndoable)
                      << Listing("--without", o_.without) << "\n";
            return false;
        }
        return true;
    }

    // A side check's file read by a process of its own.
    void SideRead(const Step& step, size_t k, std::vector<std::string>& diff) {
        const std::string name = "read" + std::to_string(step.number) + "_" + std::to_string(k);
        WriteFile(o_.work / (name + ".ms"),
                  "fileIn \"model.ms\"\n" + step.checks[k].script + "\nreadAll()\n");
        const int status = RunMaxhost(o_, Args(name + ".ms"), o_.work / (name + ".out"));
        View seen;
        std::istringstream out(ReadFile(o_.work / (name + ".out")));
        for (std::string line; std::getline(out, line);)
            if (line.size() > 1 && line[0] == '=') {
                const size_t space = line.find(' ');
                seen[line.substr(1, space - 1)] =
                    space == std::string::npos ? "" : line.substr(space + 1);
            }
        const size_t before = diff.size();
        Compare(step.checks[k].expected, seen, "", diff, true);
        if (diff.size() > before)
            diff.push_back("(read by " + name + ".ms, status " + std::to_string(status) + ")");
    }

    void Compare(const View& expected, const View& seen, const std::string& prefix,
                 std::vector<std::string>& diff, bool reached) {
        if (!reached) return;
        const bool copy = !prefix.empty();
        View want = expected;
        want["scene.twice"] = "";
        for (const auto& [id, value] : want) {
            auto got = seen.find(id);
            const std::string shown = got == seen.end() ? "(not read)" : got->second;
            if (shown != value && !(copy && Renumbered(id, value, shown)))
                diff.push_back(prefix + id + ": expected \"" + value + "\", seen \"" + shown +
                               "\"");
        }
    }

    // A name shown with the number the host gives a material merged again, in place of the
    // digits it ends with: "Paint001", "LPaint002" for "LPaint1"; in a list's names, each of the
    // user's new items the host clones.
    bool Renumbered(const std::string& id, const std::string& value, const std::string& shown) {
        if (const ValueRow* row = table_.value(id))
            return row->renumberedInCopy && Renumbered(value, shown);
        for (const Family* f : table_.families())
            for (const ListRow& row : f->lists)
                if (row.newItemsRenumberedInCopy && id == row.id + ".names")
                    return RenumberedItems(row, value, shown);
        return false;
    }

    static bool RenumberedItems(const ListRow& row, const std::string& value,
                                const std::string& shown) {
        const std::vector<std::string> want = Split(value), seen = Split(shown);
        if (want.size() != seen.size()) return false;
        for (size_t i = 0; i < want.size(); ++i) {
            const bool usersOwn = want[i].rfind("L" + row.prefix, 0) == 0;
            if (want[i] != seen[i] && !(usersOwn && Renumbered(want[i], seen[i]))) return false;
        }
        return true;
    }

    static bool Renumbered(const std::string& value, const std::string& shown) {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const std::string base = value.substr(0, value.find_last_not_of("0123456789") + 1);
        return shown.size() == base.size() + 3 && shown.compare(0, base.size(), base) == 0 &&
               std::all_of(shown.begin() + base.size(), shown.end(), digit);
    }

    static std::vector<std::string> Split(const std::string& joined) {
        std::vector<std::string> out;
        std::istringstream in(joined);
        for (std::string part; std::getline(in, part, '|');)
            out.push_back(part);
        return out;
    }

    static std::string Listing(const std::string& option, const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& name : names)
            out += (out.empty() ? " " + option + " " : ",") + name;
        return out;
    }

    static bool Listed(const std::vector<std::string>& list, const std::string& id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    }

    // The edits of rows that the run does not leave out, by the user or in the file
    // ("row:file-kind" leaves out only the file's edits of that kind).
    std::vector<Op> Kept(std::vector<Op> ops, bool file = false) const {
        static const char* kinds[] = {"set",    "insert", "append", "remove", "rename",
                                      "active", "value",  "front",  "move"};
        auto skipped = [&](const Op& op) {
            return Listed(o_.skip, op.row) || Listed(o_.skip, op.row + ":" + kinds[op.kind]) ||
                   (file && Listed(o_.skip, op.row + ":file-" + kinds[op.kind])) ||
                   (op.kind == Op::ItemValue && Listed(o_.skip, op.row + "." + op.valueId));
        };
        ops.erase(std::remove_if(ops.begin(), ops.end(), skipped), ops.end());
        return ops;
    }

    bool Allowed(const std::string& kind) const {
        return std::find(o_.without.begin(), o_.without.end(), kind) == o_.without.end();
    }

    const Options& o_;
    const Table& table_;
    Model m_;
    std::mt19937 rng_;
    int sessions_ = 0;
    int fileVersions_ = 0;
    std::vector<std::string> history_;
};

Options Parse(int argc, char** argv) {
    Options o;
    ParseOptions(
        argc, argv, o,
        [&](const std::string& arg, const OptionValue& value) {
            if (arg == "--families")
                o.families = Names(value());
            else if (arg == "--skip")
                o.skip = Names(value());
            else if (arg == "--not-undoable")
                o.notUndoable = Names(value());
            else
                return false;
            return true;
        },
        "usage: model_test --maxhost FILE --plugins DIR --work DIR [--seed N] "
        "[--steps N] [--families a,b,...] [--without kind,...] [--skip row,...] "
        "[--not-undoable row,...]\n"
        "  --families takes families and groups of them (rigs alike stacks materials scene "
        "extras plugins locals)\n"
        "  kinds of steps: edit file reload unload save reset duplicate undo redo "
        "category reopen persist merged merge unloadsave reopenhere undonothing copyedits");
    return o;
}

} // namespace
} // namespace model

int main(int argc, char** argv) {
    using namespace model;
    const Options o = Parse(argc, argv);
    // A group's name stands for its families.
    std::vector<std::string> names;
    for (const std::string& name : o.families) {
        auto group = Groups().find(name);
        if (group == Groups().end())
            names.push_back(name);
        else
            names.insert(names.end(), group->second.begin(), group->second.end());
    }
    // A family named in --skip is left out whole: neither built nor read.
    std::vector<const Family*> families;
    for (const Family& f : Families())
        if ((names.empty() || std::find(names.begin(), names.end(), f.name) != names.end()) &&
            std::find(o.skip.begin(), o.skip.end(), f.name) == o.skip.end())
            families.push_back(&f);
    if (families.empty()) Fail("no family of that name");
    const Table table(families);
    return Run(o, table).Go();
}
