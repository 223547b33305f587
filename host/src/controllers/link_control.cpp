// The link controller (see sdk/linkcontrol.h) and its list of links. The controller keeps a
// local transform like the default transform controllers; it reads relative to the world
// transform of the link active at the time (the last one whose frame has come), or to the
// parent's transform before the first. A leaf that copies animation.

#include <algorithm>
#include <utility>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/linkcontrol.h"
#include "src/classes/answer_tweaks.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/controllers/node_entries.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr Class_ID kLinkListClassID{0x4c494e4b, 0x4c495354};
// Converts link frames to ticks: a link at frame 3 takes effect at tick 3 × 160 = 480.
constexpr int kTicksPerFrame = 160;

// node is both the link's target and the list's reference in the same slot; frame is in frames,
// not ticks.
struct Link {
    INode* node;
    int frame;
};

// The links: target nodes as references, each with its frame, ordered by frame.
class LinkList : public ReferenceTarget {
public:
    Class_ID ClassID() override { return kLinkListClassID; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    void GetClassName(WStr& s, bool) const override { s = L"Link_List"; }

    // Reference i is links_[i].node, so the reference count follows the link count.
    int NumRefs() override { return static_cast<int>(links_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? links_[static_cast<std::size_t>(i)].node : nullptr;
    }
    // Links ending at a deleted node are left out.
    std::vector<Link> Live() const { return LiveEntries(links_); }
    // Nothing recorded or sent.
    void Set(const std::vector<Link>& next) { ResetEntries(this, links_, next); }
    // The node active at t, or null.
    INode* ActiveAt(TimeValue t) const {
        // Keeps the last link whose frame has been reached, which relies on links_ being sorted by
        // frame. Example: links at frames 0 and 10 give the first node at t = 800 and the second
        // at t = 1600. A negative t, or only null nodes, gives null.
        INode* active = nullptr;
        for (const Link& l : links_)
            if (l.node && l.frame * kTicksPerFrame <= t) active = l.node;
        return active;
    }
    // The copy gets the same node pointers through Set, not remapped ones.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LinkList;
        copy->Set(links_);
        BaseClone(this, copy, remap);
        return copy;
    }
    // Only the frames are written here; the nodes are the list's references.
    IOResult Save(ISave* isave) override {
        SaveEntryValues(isave, kFramesChunk, links_, &Link::frame);
        return IO_OK;
    }
    // Chunks with other ids are closed unread. Success requires the chunk loop to end with IO_END.
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kFramesChunk &&
                LoadEntryValues(iload, links_, &Link::frame) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    // Indexes outside the current links are ignored, so a reference can only fill a slot that
    // already exists.
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) links_[static_cast<std::size_t>(i)].node = EntryNode(target);
    }

private:
    static constexpr USHORT kFramesChunk = 0x0001;
    std::vector<Link> links_;
};

BuiltinClassDesc theLinkList(L"Link_List", SCLASS_REFMAKER, kLinkListClassID,
                             MakeFactory<LinkList>(), L"Controllers", 0);

FPInterfaceDesc* LinkDesc();
extern BuiltinClassDesc theLinkControl;

class LinkControl : public TweakableAnswers<Control>, public ILinkTargets {
public:
    // The two flags go to TweakableAnswers; their meaning is defined there.
    LinkControl() : TweakableAnswers(TRUE, TRUE) {}

    Class_ID ClassID() override { return LINK_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    void GetClassName(WStr& s, bool) const override { s = L"Link_Control"; }
    using Control::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == LINK_CONTROL_INTERFACE ? static_cast<ILinkTargets*>(this)
                                            : Control::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return LinkDesc(); }

    // A new controller gets its list and block (a loaded one gets them from the file).
    void MakeParts() {
        // Reference 0 gets the list. The parameter block comes from MakeAutoParamBlocks, which
        // uses theLinkControlParams and its reference number 1.
        ReplaceReference(0, new LinkList);
        MakeAutoParamBlocks(&theLinkControl, this);
    }

    // Reference 0 is the list and reference 1 the block. Only the block is a sub-animatable, so
    // sub 0 maps to reference 1.
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return list_;
        return i == 1 ? pblock_ : nullptr;
    }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? L"Parameters" : L""; }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 1 : -1; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override { return id == 0 ? pblock_ : nullptr; }

    // ---- ILinkTargets
    int GetNumTargets() override { return list_ ? static_cast<int>(list_->Live().size()) : 0; }
    // Indexes count only live links, the same way GetNumTargets and DeleteTarget count them.
    INode* GetNode(int index) override {
        if (!list_ || index < 0 || index >= GetNumTargets()) return nullptr;
        return list_->Live()[static_cast<std::size_t>(index)].node;
    }
    // Starting from Live drops links to deleted nodes as part of this edit. upper_bound places the
    // new link after those with the same frame: adding frame 5 to frames [0, 5, 5, 10] inserts at
    // index 3.
    BOOL AddTarget(INode* target, int frame) override {
        if (!target || !list_) return FALSE;
        auto next = list_->Live();
        auto at = std::upper_bound(next.begin(), next.end(), frame,
                                   [](int f, const Link& l) { return f < l.frame; });
        next.insert(at, Link{target, frame});
        Change(std::move(next));
        return TRUE;
    }
    BOOL DeleteTarget(int index) override {
        if (!list_ || index < 0 || index >= GetNumTargets()) return FALSE;
        auto next = list_->Live();
        next.erase(next.begin() + index);
        Change(std::move(next));
        return TRUE;
    }
    // Checks the argument count before reading parameters. An out-of-range index still gives
    // FPS_OK, with a false or null result.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        const int argc = p ? p->Count() : 0;
        switch (fid) {
        case kGetNumTargets:
            result = FPValue::Int(GetNumTargets());
            return FPS_OK;
        case kAddTarget:
            if (argc != 2) return FPS_FAIL;
            result = FPValue::Bool(AddTarget((*p)[0].n, (*p)[1].i));
            return FPS_OK;
        case kDeleteTarget:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Bool(DeleteTarget((*p)[0].i));
            return FPS_OK;
        case kGetNode:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Node(GetNode((*p)[0].i));
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

    // ---- Control
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        // With an active link, validity shrinks to the instant t, because the target's transform
        // is read at each time. A relative read multiplies local_ by the link's world transform,
        // or by the incoming matrix before the first link. An absolute read returns local_ alone.
        auto* m = static_cast<Matrix3*>(val);
        INode* active = list_ ? list_->ActiveAt(t) : nullptr;
        if (active) valid &= Interval(t, t);
        if (method == CTRL_RELATIVE)
            *m = local_ * (active ? active->GetNodeTM(t) : *m);
        else
            *m = local_;
    }
    // A relative set premultiplies onto local_. The links are untouched and no undo record is
    // made.
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
        const Matrix3& v = *static_cast<const Matrix3*>(val);
        local_ = method == CTRL_RELATIVE ? v * local_ : v;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    // Takes the other matrix controller's absolute value at time 0 as the local transform.
    // Controllers of other kinds, and this one itself, are ignored.
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SCLASS_CTRL_MATRIX3) return;
        Interval valid = FOREVER;
        from->GetValue(0, &local_, valid, CTRL_ABSOLUTE);
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

    // The list and block are cloned through remap, so the copy gets its own parts.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LinkControl;
        CopyAnswersTo(copy);
        copy->local_ = local_;
        copy->ReplaceReference(0, remap.CloneRef(list_));
        copy->ReplaceReference(1, remap.CloneRef(pblock_));
        BaseClone(this, copy, remap);
        return copy;
    }
    // Only the local matrix is written; the list and block are references.
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kLocalChunk);
        isave->Write(&local_, sizeof(local_), &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kLocalChunk &&
                iload->Read(&local_, sizeof(local_), &read) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    // dynamic_cast turns a target of the wrong type into null.
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) list_ = dynamic_cast<LinkList*>(target);
        if (i == 1) pblock_ = dynamic_cast<IParamBlock2*>(target);
    }
    // An exchanged block is a change of structure.
    void ReferenceChanged(int i, RefTargetHandle old) override {
        // Only replacing an existing block counts as a change of structure; the first assignment,
        // with a null old block, sends nothing.
        if (i == 1 && old) NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }

private:
    static constexpr USHORT kLocalChunk = 0x0001;

    // Records the live links before the edit and next after it. Both directions go through Apply,
    // so undo and redo send the same messages as the edit.
    void Change(std::vector<Link> next) {
        PutRestore(
            this, [this, before = list_->Live()] { Apply(before); }, [this, next] { Apply(next); },
            L"Links");
        Apply(next);
    }
    // The list may have been exchanged since the change was recorded.
    void Apply(const std::vector<Link>& links) {
        // list_ may be null or replaced when an undo or redo runs, so the check guards every
        // Apply.
        if (!list_) return;
        list_->Set(links);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

    LinkList* list_ = nullptr;
    IParamBlock2* pblock_ = nullptr;
    Matrix3 local_;
};

// A loading controller skips MakeParts, because its list and block arrive as references from the
// file.
BuiltinClassDesc theLinkControl(
    L"Link_Control", SCLASS_CTRL_MATRIX3, LINK_CONTROL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* c = new LinkControl;
        if (!loading) c->MakeParts();
        return static_cast<Animatable*>(c);
    },
    L"Controllers", 0);

// Block id 0, held in reference 1, with two integer parameters.
ParamBlockDesc2 theLinkControlParams(0, L"parameters", 0, &theLinkControl, P_AUTO_CONSTRUCT, 1,
                                     {
                                         ParamDef(0, L"key_mode", TYPE_INT),
                                         ParamDef(1, L"start_time", TYPE_INT),
                                     });

// Each function id must match a case in LinkControl::_dispatch_fn.
class LinkTargetsDesc : public FPInterfaceDesc {
public:
    LinkTargetsDesc()
        : FPInterfaceDesc(LINK_CONTROL_INTERFACE, L"link", 0, &theLinkControl, FP_MIXIN) {
        using I = ILinkTargets;
        AppendFunction(FPFunctionDef(I::kGetNumTargets, L"getNumTargets", TYPE_INT));
        AppendFunction(FPFunctionDef(I::kAddTarget, L"addTarget", TYPE_BOOL,
                                     {{L"target", TYPE_INODE}, {L"frame", TYPE_INT}}));
        AppendFunction(
            FPFunctionDef(I::kDeleteTarget, L"deleteTarget", TYPE_BOOL, {{L"index", TYPE_INDEX}}));
        AppendFunction(
            FPFunctionDef(I::kGetNode, L"getNode", TYPE_INODE, {{L"index", TYPE_INDEX}}));
    }
};

LinkTargetsDesc theLinkTargetsDesc;

FPInterfaceDesc* LinkDesc() {
    return &theLinkTargetsDesc;
}

} // namespace
} // namespace host
