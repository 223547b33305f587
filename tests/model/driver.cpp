// A seeded run of user steps against maxhost over a referenced file that holds every record
// family, each step checked against the model of what the user expects (model.h).
//
// Each host session is one maxhost process, as a user restarting the host: its steps are
// written as one MAXScript file in the work folder, each step followed by a reading of every
// row. A change of the referenced file is made by a maxhost process of its own, which opens the
// file's current version and saves the next one; the session puts that version in place of
// "asset.max" at the step where the file changes, as another session would have saved it.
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
    // Rows left unedited: "row", "row:kind" (a kind of list edit), "row.value" (an item value).
    std::vector<std::string> skip;
    std::vector<std::string> notUndoable; // rows whose edits the host cannot undo
};

struct Step {
    int number = 0;
    std::string label;
    std::string script;
    View expected;
    bool duplicate = false;
    View duplicateExpected;
};

struct Seen {
    View view, duplicate;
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
    local pool = if Torvanes.NumTorvanes() == 1 then (for o in objects collect o) else theRef.GetNodes()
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
    std::string stmt;
    switch (op.kind) {
    case Op::Insert:
        stmt = Fill(row.insert, {{"P", pos(op.item)}, {"NAME", Quote(op.name)}});
        break;
    case Op::Append:
        stmt = Fill(row.append, {{"NAME", Quote(op.name)}});
        break;
    case Op::Front:
        stmt = Fill(row.front, {{"NAME", Quote(op.name)}});
        break;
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
    return "(\n    local l = " + row.list + "\n    " + stmt + "\n)";
}

std::string Describe(const Op& op) {
    static const char* kinds[] = {"set",    "insert", "append",     "remove",
                                  "rename", "active", "item-value", "front"};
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
                reopen.label = "reopen the shot";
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
            }
            for (const Step& step : session) {
                script += "format \"@step %\\n\" " + std::to_string(step.number) + "\n" +
                          step.script + "\n";
                if (step.duplicate) {
                    script += "theRef = Torvanes.GetTorvane 2\nformat \"@dup %\\n\" " +
                              std::to_string(step.number) +
                              "\nreadAll()\nTorvanes.RemoveTorvanes #(2)\n"
                              "theRef = Torvanes.GetTorvane 1\nformat \"@step %\\n\" " +
                              std::to_string(step.number) + "\n";
                }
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
        std::vector<Choice> all = {
            {"edit", 36, &Run::Edit},         {"file", 8, &Run::FileChange},
            {"reload", 6, &Run::Reload},      {"unload", 4, &Run::UnloadReload},
            {"save", 6, &Run::Save},          {"reset", 2, &Run::Reset},
            {"duplicate", 3, &Run::Duplicate}};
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
        const int count = std::uniform_int_distribution<int>(1, 2)(rng_);
        for (int i = 0; i < count; ++i) {
            std::vector<Op> ops;
            for (int tries = 0; ops.empty(); ++tries) {
                if (tries == 10000) Fail("no row left that the file can change");
                ops = Kept(m_.FileOps(Pick(table_.rowIds())));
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

    void Reload(Step& step) {
        step.label = "reload";
        step.script = "check (theRef.Reload() == 1) \"reloaded\"";
        m_.Reload();
    }
    void UnloadReload(Step& step) {
        step.label = "unload, reload";
        step.script = "check (theRef.Unload() == 1) \"unloaded\"\n"
                      "check (theRef.Reload() == 1) \"reloaded\"";
        m_.Reload();
    }
    void Save(Step& step) {
        step.label = "save the shot";
        step.script = "check (saveMaxFile \"shot.max\") \"the shot is saved\"";
        m_.Save();
    }
    void Reset(Step& step) {
        step.label = "reset";
        step.script = "check (theRef.Reset() == 1) \"reset\"";
        m_.Reset();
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
    }
    void Duplicate(Step& step) {
        // The copy loads the file from disk with the current overrides; it is then removed.
        step.label = "duplicate";
        step.script = "Torvanes.DuplicateTorvanes #(1)\n"
                      "check (Torvanes.NumTorvanes() == 2) \"a copy\"";
        step.duplicate = true;
        step.duplicateExpected = m_.Show(m_.disk, m_.local);
        m_.ClearUndo();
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
        bool inDuplicate = false;
        std::vector<std::string> before;
        for (std::string line; std::getline(out, line);) {
            int number = 0;
            if (std::sscanf(line.c_str(), "@step %d", &number) == 1) {
                now = &seen[number], now->reached = true, inDuplicate = false;
            } else if (std::sscanf(line.c_str(), "@dup %d", &number) == 1) {
                now = &seen[number], inDuplicate = true;
            } else if (now && line.size() > 1 && line[0] == '=') {
                const size_t space = line.find(' ');
                const std::string id = line.substr(1, space - 1);
                const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
                (inDuplicate ? now->duplicate : now->view)[id] = value;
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
            if (step.duplicate) Compare(step.duplicateExpected, s.duplicate, "copy ", diff, true);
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

    // The edits of rows that the run does not leave out (by the user or in the file).
    std::vector<Op> Kept(std::vector<Op> ops) const {
        static const char* kinds[] = {"set",    "insert", "append", "remove",
                                      "rename", "active", "value",  "front"};
        auto skipped = [&](const Op& op) {
            return Listed(o_.skip, op.row) || Listed(o_.skip, op.row + ":" + kinds[op.kind]) ||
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
        "  kinds of steps: edit file reload unload save reset duplicate undo redo "
        "category reopen");
    return o;
}

} // namespace
} // namespace model

int main(int argc, char** argv) {
    using namespace model;
    const Options o = Parse(argc, argv);
    std::vector<const Family*> families;
    for (const Family& f : Families())
        if (o.families.empty() ||
            std::find(o.families.begin(), o.families.end(), f.name) != o.families.end())
            families.push_back(&f);
    if (families.empty()) Fail("no family of that name");
    const Table table(families);
    return Run(o, table).Go();
}
