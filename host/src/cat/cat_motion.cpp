// The CATMotion data of a CATMotion layer and its branch tree. The data holds its block (path
// node, walk mode) as reference 0 and its branches as references 1..n (sub-animatables 0..n-1:
// "Globals", "Footsteps", "LimbPhases", then one group per hub). A branch holds its block (the
// welded switch, a table that is empty on a leaf with sub-leaves) as reference 0 and its child
// branches as references 1..n, named by the names the branches keep.
//
// The CAT branch file (UTF-16LE, no byte-order mark) is a sequence of
//     Branch "<name>" { ... Value "WeldedLeaves" 0 } ...
// with one nested Branch per name of a path; loading it unwelds the leaf at each path.

#include <cstdio>
#include <memory>

#include "sdk/crt.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "src/cat/cat_child_list.h"
#include "src/cat/cat_parts.h"
#include "src/classes/builtin_class.h"
#include "src/classes/slot_restore.h"

namespace host::cat {
namespace {

// Chunk id of a Branch's name; Branch::LoadChunk reads this id into the name and hands every other
// id to TreeControl, so it must not collide with ids the base class reads.
constexpr USHORT kTreeNameChunk = 0x0210;
// Chunk id handed to ChildListControl for the child count; Branch and MotionData share it through
// TreeControl.
constexpr USHORT kTreeCountChunk = 0x0220;

// A node of the tree: references 0 (block) and 1..n (children).
class TreeControl : public ChildListControl {
public:
    TreeControl() : ChildListControl(kTreeCountChunk) {}
    Control* ChildNamed(const std::wstring& name);
    // Inserting at NumRefs() puts the child after the block and every earlier child, so
    // sub-animatable order is call order: the first AppendChild becomes reference 1 and
    // sub-animatable 0.
    void AppendChild(Control* child) { InsertRecorded(this, NumRefs(), child); }

    // Only Branch children carry names; any other child yields an empty name.
    WStr SubAnimName(int i, bool) override;
    // A tree node reports a block only while reference 0 holds one; a branch made while loading
    // has none until one is set.
    int NumParamBlocks() override { return Block() ? 1 : 0; }
};

class Branch : public TreeControl {
public:
    Class_ID ClassID() override { return CAT_MOTION_BRANCH_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_FLOAT; }
    void GetClassName(WStr& s, bool) const override { s = L"CATMotionBranch"; }
    // Non-relative reads give 0; a relative read leaves the incoming value untouched, so a branch
    // adds nothing to what it is stacked on. Writes are ignored below.
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
        if (method != CTRL_RELATIVE) *static_cast<float*>(val) = 0.0f;
    }
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}

    const WStr& Name() const { return name_; }
    void SetName(const WStr& name) { name_ = name; }

    // The copy takes the name directly, then CloneChildrenInto copies the children.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Branch;
        copy->name_ = name_;
        CloneChildrenInto(copy, remap);
        return copy;
    }

protected:
    // The name chunk goes first; if writing it fails, the base data is skipped and that failure
    // returned.
    IOResult SaveMore(ISave* isave) override {
        const IOResult res = SaveText(isave, kTreeNameChunk, name_);
        return res == IO_OK ? TreeControl::SaveMore(isave) : res;
    }
    IOResult LoadChunk(ILoad* iload, USHORT id) override {
        return id == kTreeNameChunk ? LoadText(iload, name_) : TreeControl::LoadChunk(iload, id);
    }

private:
    WStr name_;
};

class MotionData : public TreeControl {
public:
    Class_ID ClassID() override { return CAT_MOTION_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"CATMotionData"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new MotionData;
        CloneChildrenInto(copy, remap);
        return copy;
    }
};

WStr TreeControl::SubAnimName(int i, bool) {
    auto* b = dynamic_cast<Branch*>(Child(i));
    return b ? b->Name() : WStr();
}

// Linear search in child order: the first child with the name wins, so of two same-named siblings
// only the first is reachable by name. The match is exact and case-sensitive.
Control* TreeControl::ChildNamed(const std::wstring& name) {
    for (int i = 0; i < NumChildren(); ++i)
        if (std::wstring(SubAnimName(i, true).data()) == name) return Child(i);
    return nullptr;
}

// When not loading, the factory builds the auto parameter block; when loading, it leaves reference
// 0 empty.
BuiltinClassDesc theBranchClass(
    L"CATMotionBranch", SCLASS_CTRL_FLOAT, CAT_MOTION_BRANCH_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* b = new Branch;
        if (!loading) MakeAutoParamBlocks(&theBranchClass, b);
        return static_cast<Animatable*>(b);
    },
    L"CAT", 0);
BuiltinClassDesc theMotionClass(
    L"CATMotionData", SCLASS_CTRL_MATRIX3, CAT_MOTION_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* m = new MotionData;
        if (!loading) MakeAutoParamBlocks(&theMotionClass, m);
        return static_cast<Animatable*>(m);
    },
    L"CAT", 0);

// New branches start welded (1); the key table starts with one entry, which NewBranch empties to
// mark a leaf that has sub-leaves.
ParamBlockDesc2
    theBranchParams(0, L"BranchParams", 0, &theBranchClass, P_AUTO_CONSTRUCT, 0,
                    {
                        ParamDef(CATBRANCH_PARAM_WELDED, L"welded", TYPE_INT).Default(1),
                        ParamDef(CATBRANCH_PARAM_TABLE, L"keys", TYPE_INT | TYPE_TAB).TableSize(1),
                    });
ParamBlockDesc2
    theMotionParams(0, L"CATMotionParams", 0, &theMotionClass, P_AUTO_CONSTRUCT, 0,
                    {
                        ParamDef(CATMOTION_PARAM_PATHNODE, L"PathNode", TYPE_INODE),
                        ParamDef(CATMOTION_PARAM_WALKMODE, L"WalkMode", TYPE_INT).Default(0),
                    });

// Created through the core interface so the class factory runs and builds the block; the name is
// set afterwards. Without a block the sub-leaf mark is skipped.
Branch* NewBranch(const wchar_t* name, bool withSubLeaves = false) {
    auto* b = static_cast<Branch*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_FLOAT, CAT_MOTION_BRANCH_CLASS_ID)));
    b->SetName(WStr(name));
    if (withSubLeaves && b->Block()) b->Block()->SetCount(CATBRANCH_PARAM_TABLE, 0);
    return b;
}

// A limb's branch: the leaves "Swing", "Lift" (whose sub-leaves are "Bend" and "Twist") and
// "Twist".
Branch* NewLimbBranch(const WStr& limbName) {
    // Children in order: Swing, Lift (holding Bend then Twist), Twist. "Twist" occurs twice but at
    // different depths, so ChildNamed finds each under its own parent.
    Branch* limb = NewBranch(limbName.data());
    limb->AppendChild(NewBranch(L"Swing"));
    Branch* lift = NewBranch(L"Lift", true);
    lift->AppendChild(NewBranch(L"Bend"));
    lift->AppendChild(NewBranch(L"Twist"));
    limb->AppendChild(lift);
    limb->AppendChild(NewBranch(L"Twist"));
    return limb;
}

// One group per hub in pre-order: a hub's group is appended before its child hubs' groups. A depth
// beyond 32 stops the walk, bounding recursion on a cycle of hub links; a hub without block 0 is
// skipped along with every hub below it.
void AddHubGroups(MotionData* data, ReferenceTarget* hub, int depth) {
    if (!hub || depth > 32) return;
    IParamBlock2* pb = hub->GetParamBlock(0);
    if (!pb) return;
    Branch* group = NewBranch(HubName(hub).data());
    // "Weights" is each group's first child, ahead of one limb branch per non-null limb in the
    // hub's limb table.
    group->AppendChild(NewBranch(L"Weights"));
    for (int i = 0; i < pb->Count(CATHUB_PARAM_LIMBS); ++i)
        if (ReferenceTarget* limb = pb->GetReferenceTarget(CATHUB_PARAM_LIMBS, 0, i))
            group->AppendChild(NewLimbBranch(LimbName(limb)));
    data->AppendChild(group);
    // Child hubs are reached through each link's own block; a null link or one without a block is
    // passed over.
    for (int i = 0; i < pb->Count(CATHUB_PARAM_CHILDREN); ++i) {
        ReferenceTarget* link = pb->GetReferenceTarget(CATHUB_PARAM_CHILDREN, 0, i);
        IParamBlock2* lb = link ? link->GetParamBlock(0) : nullptr;
        if (lb) AddHubGroups(data, lb->GetReferenceTarget(CATHUBLINK_PARAM_HUB), depth + 1);
    }
}

// Resolves data, then "Globals", then "Layers"; null when data is not CATMotion data or either
// name is missing.
TreeControl* SubLayers(Control* data) {
    auto* d = dynamic_cast<MotionData*>(data);
    auto* globals = d ? dynamic_cast<TreeControl*>(d->ChildNamed(L"Globals")) : nullptr;
    return globals ? dynamic_cast<TreeControl*>(globals->ChildNamed(L"Layers")) : nullptr;
}

// ---- The branch file

class Reader {
public:
    // Holds the text by reference, so the string must outlive the Reader.
    explicit Reader(const std::u16string& text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Matches word exactly at the current position and advances only on a match; compare clamps to
    // the text's end, so a word running past it fails without moving.
    bool Take(const char16_t* word) {
        std::size_t n = 0;
        while (word[n])
            ++n;
        if (text_.compare(pos_, n, word) != 0) return false;
        pos_ += n;
        return true;
    }
    // No escapes: the text ends at the next quote. Each UTF-16 unit is widened on its own. An
    // unclosed quote fails after consuming the rest of the text.
    bool Quoted(std::wstring& out) {
        if (!Take(u"\"")) return false;
        out.clear();
        while (pos_ < text_.size() && text_[pos_] != u'"')
            out += static_cast<wchar_t>(text_[pos_++]);
        return Take(u"\"");
    }

private:
    const std::u16string& text_;
    std::size_t pos_ = 0;
};

// Branch "<name>" { (Branch ... | Value "WeldedLeaves" 0 ) }
bool ParseBranch(Reader& r, std::vector<std::wstring>& path,
                 std::vector<std::vector<std::wstring>>& paths) {
    // Spacing is exact, single spaces as in Branch "A" { Value "WeldedLeaves" 0 } with a trailing
    // space. Each Branch holds exactly one item, a Value or one nested Branch, so Branch "A" {
    // Branch "B" { Value "WeldedLeaves" 0 } } yields the single path {A, B}.
    std::wstring name;
    if (!r.Take(u"Branch ") || !r.Quoted(name) || !r.Take(u" { ")) return false;
    // path holds the names from the outermost Branch down; it is copied into paths at a Value and
    // popped on the way out.
    path.push_back(name);
    if (r.Take(u"Value ")) {
        std::wstring key;
        // Only the key WeldedLeaves with value 0 is accepted; any other key or value fails the
        // whole parse.
        if (!r.Quoted(key) || key != L"WeldedLeaves" || !r.Take(u" 0 ")) return false;
        paths.push_back(path);
    } else if (!ParseBranch(r, path, paths)) {
        return false;
    }
    path.pop_back();
    return r.Take(u"} ");
}

// Process-lifetime record of each successful branch file load, read and cleared through the
// functions in namespace test.
std::vector<test::CATBranchLoad>& Loads() {
    static auto* loads = new std::vector<test::CATBranchLoad>();
    return *loads;
}

} // namespace

// Sub-animatables come out as Globals (holding Layers with Layer1), Footsteps, LimbPhases, then
// one group per hub, starting from the hub at the rig's reference 0.
Control* NewCATMotionData(Control* rig) {
    auto* data = static_cast<MotionData*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_CTRL_MATRIX3, CAT_MOTION_CLASS_ID)));
    Branch* globals = NewBranch(L"Globals");
    Branch* layers = NewBranch(L"Layers");
    layers->AppendChild(NewBranch(L"Layer1"));
    globals->AppendChild(layers);
    data->AppendChild(globals);
    data->AppendChild(NewBranch(L"Footsteps"));
    data->AppendChild(NewBranch(L"LimbPhases"));
    if (rig && rig->NumRefs() > 0) AddHubGroups(data, rig->GetReference(0), 0);
    return data;
}

void AddSubLayer(Control* data) {
    TreeControl* layers = SubLayers(data);
    if (!layers) return;
    // The name follows the count: with Layer1 alone the new layer is Layer2.
    const std::wstring name = L"Layer" + std::to_wstring(layers->NumChildren() + 1);
    layers->AppendChild(NewBranch(name.c_str()));
    // Dependents are told the sub-animatable structure changed, since a child was added below
    // data.
    data->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

int NumSubLayers(Control* data) {
    TreeControl* layers = SubLayers(data);
    return layers ? layers->NumChildren() : 0;
}

// Walks path name by name from data; a missing name stops the walk. An empty path ends at data
// itself and returns false, as does a node with no block.
bool SetBranchWelded(Control* data, const std::vector<std::wstring>& path, bool welded) {
    auto* at = dynamic_cast<TreeControl*>(data);
    for (const std::wstring& name : path)
        at = at ? dynamic_cast<TreeControl*>(at->ChildNamed(name)) : nullptr;
    if (!at || at == data || !at->Block()) return false;
    at->Block()->SetValue(CATBRANCH_PARAM_WELDED, 0, welded ? 1 : 0);
    return true;
}

bool LoadBranchFile(Control* data, const WStr& path) {
    // Reads the whole file into memory in pieces of 4096 bytes.
    FILE* f = _wfsopen(path.data(), L"rb", 0);
    if (!f) return false;
    std::string bytes;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    // An odd byte count cannot be UTF-16 and fails before parsing.
    if (bytes.size() % 2 != 0) return false;
    std::u16string text;
    // Bytes pair low byte first: 0x42 then 0x00 becomes u'B'.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::vector<std::vector<std::wstring>> paths;
    // The whole text parses before any leaf changes, so a malformed file unwelds nothing.
    if (!ParseCATBranchFile(text, paths)) return false;
    // Paths that name no branch, or a branch without a block, are passed over; the load still
    // succeeds.
    for (const auto& p : paths)
        SetBranchWelded(data, p, false);
    Loads().push_back({path.data(), paths});
    return true;
}

} // namespace host::cat

namespace host {

// paths is replaced only on success; empty text succeeds with no paths, and a parse failure leaves
// paths as it was.
bool ParseCATBranchFile(const std::u16string& text, std::vector<std::vector<std::wstring>>& paths) {
    cat::Reader r(text);
    std::vector<std::vector<std::wstring>> read;
    std::vector<std::wstring> path;
    while (!r.AtEnd())
        if (!cat::ParseBranch(r, path, read)) return false;
    paths = std::move(read);
    return true;
}

namespace test {
const std::vector<CATBranchLoad>& CATBranchLoads() {
    return cat::Loads();
}
void ClearCATBranchLoads() {
    cat::Loads().clear();
}
} // namespace test

} // namespace host
