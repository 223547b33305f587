// The position, rotation and scale list controllers: an ordered list of sub-controllers of the
// list's own kind, each with a name and a weight, one of them active.
//
// References: 0 the weights block, 1 the entry kept by CutItem, 2 + i the controller of entry i.
// Sub-animatables: entries 0..n-1 (named by IListControl::GetName), the empty "Available" slot
// n (assigning a controller there appends an entry), the weights block n + 1 ("Weights").
// The weights block is the list's parameter block 0: one animatable float table "weight", an
// item per entry (1 for a new entry), inserted and deleted with the entries as the block's own
// undoable edits. Lists of older files held a List_Weights object there instead; the list takes
// its values into a new block when the file's references are restored.
// A position list adds its entries' positions times their weights; rotations are composed in
// list order and scales multiplied (entries of weight 0 are left out); SetValue writes into the
// active entry.
//
// Every edit is one undoable step of its own records: a structure change (append, exchange,
// delete, cut, paste) sends 258 when done and again after its undo or redo; SetName sends 247,
// SetActive 80 with part 0, and a weight change makes the weights block send 80.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/listcontrol.h"
#include "sdk/quat.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyvalue.h"
#include "src/controllers/list_weights.h"
#include "src/paramblocks/paramtable.h"

namespace host {
namespace {

constexpr int kWeightsRef = 0;
constexpr int kCutRef = 1;
constexpr int kFirstItemRef = 2;
// Entry counts above this are refused when a file is read.
constexpr int kMaxItems = 1 << 16;

constexpr USHORT kCountChunk = 0x0001;
constexpr USHORT kActiveChunk = 0x0002;
constexpr USHORT kNameChunk = 0x0003;
constexpr USHORT kCutNameChunk = 0x0004;

class ListControl;

// The weight table of the weights block.
constexpr ParamID kWeightParam = 0;

// What the entries' references do not carry: names, the active entry and the name of the entry
// kept by CutItem (the weights block keeps its own undo records).
struct ListState {
    std::vector<WStr> names;
    int active = 0;
    WStr cutName;
};

// The list's slots inserted or erased (the references in them are undone by the host's own
// records, which the edit puts on the other side of this one).
class ListSlotRestore : public RestoreObj {
public:
    ListSlotRestore(ListControl* list, int index, bool inserted);
    void Restore(int) override { Apply(!inserted_); }
    void Redo() override { Apply(inserted_); }

private:
    void Apply(bool insert);
    ListControl* list_;
    std::uint64_t serial_;
    int index_;
    bool inserted_;
};

// Brackets one edit: the first one puts the state before back when undone (it runs last), the
// second one the state after when redone (it runs last then). Both send the list's message.
class ListStateRestore : public RestoreObj {
public:
    ListStateRestore(ListControl* list, ListState state, bool before, RefMessage message);
    void Restore(int) override {
        if (before_) Apply();
    }
    void Redo() override {
        if (!before_) Apply();
    }
    int Size() override { return static_cast<int>(state_.names.size()) * 16 + 16; }

private:
    void Apply();
    ListControl* list_;
    std::uint64_t serial_;
    ListState state_;
    bool before_;
    RefMessage message_;
};

class ListControl : public Control, public IListControl {
public:
    ListControl(SClass_ID sc, Class_ID id, const wchar_t* className, ParamBlockDesc2* weightsDesc)
        : sc_(sc), id_(id), className_(className), weightsDesc_(weightsDesc) {}
    ~ListControl() override { DeleteAllRefs(); }

    Class_ID ClassID() override { return id_; }
    SClass_ID SuperClassID() override { return sc_; }
    void GetClassName(WStr& s, bool) const override { s = className_; }
    BOOL IsLeaf() override { return TRUE; }
    BOOL CanCopyAnim() override { return TRUE; }

    using Control::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == LIST_CONTROL_INTERFACE) return static_cast<IListControl*>(this);
        return Control::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return nullptr; }

    // The weights block of a new list (a loaded one gets it from the file).
    void MakeWeights() { ReplaceReference(kWeightsRef, CreateParameterBlock2(weightsDesc_, this)); }

    // ---- Values -------------------------------------------------------------------------
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        if (sc_ == SCLASS_CTRL_POSITION) {
            Point3 sum(0, 0, 0);
            for (int i = 0; i < Count(); ++i)
                if (Control* c = items_[Index(i)]) {
                    Point3 p(0, 0, 0);
                    c->GetValue(t, &p, valid, CTRL_ABSOLUTE);
                    sum += p * Weight(i, t);
                }
            Put(sum, val, method, PositionMatrix(sum));
        } else if (sc_ == SCLASS_CTRL_ROTATION) {
            Quat q;
            for (int i = 0; i < Count(); ++i)
                if (Control* c = items_[Index(i)]; c && Weight(i, t) != 0.0f) {
                    Quat r;
                    c->GetValue(t, &r, valid, CTRL_ABSOLUTE);
                    q = KeyTraits<Quat>::Combine(q, r);
                }
            Put(q, val, method, RotationMatrix(q));
        } else {
            ScaleValue s;
            for (int i = 0; i < Count(); ++i)
                if (Control* c = items_[Index(i)]; c && Weight(i, t) != 0.0f) {
                    ScaleValue r;
                    c->GetValue(t, &r, valid, CTRL_ABSOLUTE);
                    s = KeyTraits<ScaleValue>::Combine(s, r);
                }
            Put(s, val, method, ScaleValueMatrix(s));
        }
    }
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        if (Control* c = GetSubCtrl(active_)) c->SetValue(t, val, commit, method);
    }
    // A controller of another kind becomes the list's first entry (the host's list takes the
    // track's old controller so); nothing when the list has entries already.
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != sc_ || Count() > 0) return;
        Edit(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] { InsertEntry(0, from, WStr()); });
    }
    int NumKeys() override {
        Control* c = GetSubCtrl(active_);
        return c ? c->NumKeys() : 0;
    }
    TimeValue GetKeyTime(int index) override {
        Control* c = GetSubCtrl(active_);
        return c ? c->GetKeyTime(index) : 0;
    }
    BOOL IsKeyAtTime(TimeValue t) override {
        Control* c = GetSubCtrl(active_);
        return c ? c->IsKeyAtTime(t) : FALSE;
    }

    // ---- Sub-animatables and references -----------------------------------------------------
    int NumSubs() override { return Count() + 2; }
    Animatable* SubAnim(int i) override {
        if (i >= 0 && i < Count()) return items_[Index(i)];
        if (i == Count() + 1) return weights_;
        return nullptr;
    }
    WStr SubAnimName(int i, bool) override {
        if (i >= 0 && i < Count()) return GetName(i);
        if (i == Count()) return WStr(L"Available");
        if (i == Count() + 1) return WStr(L"Weights");
        return WStr();
    }
    int SubNumToRefNum(int subNum) override {
        if (subNum >= 0 && subNum < Count()) return subNum + kFirstItemRef;
        if (subNum == Count() + 1) return kWeightsRef;
        return -1;
    }
    BOOL CanAssignController(int subNum) override { return subNum >= 0 && subNum <= Count(); }
    BOOL AssignController(Animatable* control, int subNum) override {
        auto* c = dynamic_cast<Control*>(control);
        if (!c || c == this || c->SuperClassID() != sc_ || !CanAssignController(subNum))
            return FALSE;
        Edit(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] {
            if (subNum == Count())
                InsertEntry(subNum, c, WStr());
            else
                ReplaceReference(subNum + kFirstItemRef, c);
        });
        return TRUE;
    }

    // A resize of the weight table goes with a structure edit, which sends its own message.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                               RefMessage message, BOOL) override {
        int tab = 0;
        if (hTarget && hTarget == weights_ && message == REFMSG_CHANGE &&
            weights_->LastNotifyParamID(tab) == kWeightParam && tab < 0)
            return REF_STOP;
        return REF_SUCCEED;
    }

    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? weights_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override { return id == 0 ? weights_ : nullptr; }

    int NumRefs() override { return Count() + kFirstItemRef; }
    RefTargetHandle GetReference(int i) override {
        if (i == kWeightsRef) return weights_;
        if (i == kCutRef) return cut_;
        if (i >= kFirstItemRef && i < NumRefs()) return items_[Index(i - kFirstItemRef)];
        return nullptr;
    }

    // ---- IListControl ----------------------------------------------------------------------
    int GetListCount() override { return Count(); }
    int GetActive() override { return active_; }
    void SetActive(int index) override {
        if (index < 0 || index >= Count() || index == active_) return;
        Edit(REFMSG_CHANGE, [&] { active_ = index; });
    }
    WStr GetName(int index) override {
        if (index < 0 || index >= Count()) return WStr();
        const WStr& name = names_[Index(index)];
        if (!name.isNull()) return name;
        WStr className;
        if (Control* c = items_[Index(index)]) c->GetClassName(className, true);
        return className;
    }
    void SetName(int index, const WStr& name) override {
        if (index < 0 || index >= Count()) return;
        Edit(REFMSG_NODE_NAMECHANGE, [&] { names_[Index(index)] = name; });
    }
    Control* GetSubCtrl(int index) override {
        return index >= 0 && index < Count() ? items_[Index(index)] : nullptr;
    }
    void DeleteItem(int index) override {
        if (index < 0 || index >= Count()) return;
        Edit(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] { EraseEntry(index); });
    }
    void CutItem(int index) override {
        if (index < 0 || index >= Count()) return;
        Edit(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] {
            cutName_ = names_[Index(index)];
            ReplaceReference(kCutRef, items_[Index(index)]);
            EraseEntry(index);
        });
    }
    void PasteItem(int index) override {
        if (!cut_) return;
        const int at = std::clamp(index, 0, Count());
        Edit(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] {
            InsertEntry(at, cut_, cutName_);
            cutName_ = WStr();
            ReplaceReference(kCutRef, nullptr);
        });
    }

    // ---- For the undo records ----------------------------------------------------------------
    int Count() const { return static_cast<int>(items_.size()); }
    void InsertSlot(int i) {
        if (i < 0 || i > Count()) return;
        items_.insert(items_.begin() + i, nullptr);
        names_.insert(names_.begin() + i, WStr());
    }
    void EraseSlot(int i) {
        if (i < 0 || i >= Count()) return;
        items_.erase(items_.begin() + i);
        names_.erase(names_.begin() + i);
    }
    ListState State() const {
        ListState s;
        s.names = names_;
        s.active = active_;
        s.cutName = cutName_;
        return s;
    }
    void SetState(const ListState& s) {
        names_ = s.names;
        names_.resize(items_.size());
        active_ = s.active;
        cutName_ = s.cutName;
    }

    // ---- Copies and files --------------------------------------------------------------------
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ListControl(sc_, id_, className_, weightsDesc_);
        remap.AddEntry(this, copy);
        copy->ReplaceReference(kWeightsRef, remap.CloneRef(weights_));
        for (int i = 0; i < Count(); ++i) {
            copy->InsertSlot(i);
            copy->ReplaceReference(i + kFirstItemRef, remap.CloneRef(items_[Index(i)]));
        }
        copy->SetState(State());
        copy->cutName_ = WStr();
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        const int n = Count();
        isave->BeginChunk(kCountChunk);
        isave->Write(&n, sizeof(n), &written);
        isave->EndChunk();
        isave->BeginChunk(kActiveChunk);
        isave->Write(&active_, sizeof(active_), &written);
        isave->EndChunk();
        for (const WStr& name : names_) {
            isave->BeginChunk(kNameChunk);
            isave->WriteWString(name.data());
            isave->EndChunk();
        }
        isave->BeginChunk(kCutNameChunk);
        isave->WriteWString(cutName_.data());
        isave->EndChunk();
        return IO_OK;
    }
    // The entries' slots come from the count; names beyond it are refused.
    IOResult Load(ILoad* iload) override {
        IOResult res;
        std::size_t named = 0;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            IOResult err = IO_OK;
            switch (iload->CurChunkID()) {
            case kCountChunk: {
                int n = 0;
                err = iload->Read(&n, sizeof(n), &read);
                if (err == IO_OK && (read != sizeof(n) || n < 0 || n > kMaxItems)) err = IO_ERROR;
                if (err == IO_OK) {
                    items_.assign(static_cast<std::size_t>(n), nullptr);
                    names_.assign(static_cast<std::size_t>(n), WStr());
                }
                break;
            }
            case kActiveChunk:
                err = iload->Read(&active_, sizeof(active_), &read);
                if (err == IO_OK && read != sizeof(active_)) err = IO_ERROR;
                break;
            case kNameChunk: {
                wchar_t* text = nullptr;
                err = iload->ReadWStringChunk(text);
                if (err == IO_OK && named >= names_.size()) err = IO_ERROR;
                if (err == IO_OK) names_[named++] = WStr(text);
                break;
            }
            case kCutNameChunk: {
                wchar_t* text = nullptr;
                err = iload->ReadWStringChunk(text);
                if (err == IO_OK) cutName_ = WStr(text);
                break;
            }
            default:
                break;
            }
            if (err == IO_OK) err = iload->CloseChunk();
            if (err != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == kWeightsRef)
            weights_ = WeightsBlock(target);
        else if (i == kCutRef)
            cut_ = dynamic_cast<Control*>(target);
        else if (i >= kFirstItemRef && i < NumRefs())
            items_[Index(i - kFirstItemRef)] = dynamic_cast<Control*>(target);
    }

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    // Entry i's weight at t; 1 for an entry the block has no item for.
    float Weight(int i, TimeValue t) const {
        if (!weights_ || i < 0 || i >= weights_->Count(kWeightParam)) return 1.0f;
        float w = 1.0f;
        Interval valid = FOREVER;
        weights_->GetValue(kWeightParam, t, w, valid, i);
        return w;
    }
    // The block a weights reference stands for: the target itself, or, for the List_Weights
    // object of an older file, a new block with its weights (the host then frees the old one).
    IParamBlock2* WeightsBlock(RefTargetHandle target) {
        if (auto* legacy = dynamic_cast<ListWeights*>(target)) {
            IParamBlock2* block = CreateParameterBlock2(weightsDesc_, this);
            const std::vector<float>& w = legacy->Weights();
            block->SetCount(kWeightParam, static_cast<int>(w.size()));
            for (std::size_t k = 0; k < w.size(); ++k)
                block->SetValue(kWeightParam, 0, w[k], static_cast<int>(k));
            return block;
        }
        return dynamic_cast<IParamBlock2*>(target);
    }

    template <class T> void Put(const T& value, void* val, GetSetMethod method, Matrix3 local) {
        if (method == CTRL_ABSOLUTE) {
            *static_cast<T*>(val) = value;
            return;
        }
        // Relative reads come from transform controllers with a Matrix3.
        auto* m = static_cast<Matrix3*>(val);
        *m = local * *m;
    }

    // Runs one edit between the two state records and sends message when it is done.
    template <class F> void Edit(RefMessage message, F&& edit) {
        const bool holding = theHold.Holding();
        if (holding) theHold.Put(new ListStateRestore(this, State(), true, message));
        edit();
        if (holding) theHold.Put(new ListStateRestore(this, State(), false, message));
        NotifyDependents(FOREVER, message == REFMSG_CHANGE ? 0 : PART_ALL, message);
    }
    void InsertEntry(int i, Control* c, const WStr& name) {
        if (weights_) InsertTableItems(weights_, kWeightParam, i, 1);
        InsertSlot(i);
        if (theHold.Holding()) theHold.Put(new ListSlotRestore(this, i, true));
        ReplaceReference(i + kFirstItemRef, c);
        names_[Index(i)] = name;
        if (active_ >= i && Count() > 1) ++active_;
    }
    void EraseEntry(int i) {
        const std::uint64_t serial = HostSerial();
        ReplaceReference(i + kFirstItemRef, nullptr);
        if (!IsLive(this, serial)) return;
        EraseSlot(i);
        if (theHold.Holding()) theHold.Put(new ListSlotRestore(this, i, false));
        if (weights_) weights_->Delete(kWeightParam, i, 1);
        if (active_ > i || active_ >= Count()) active_ = std::max(0, active_ - 1);
    }

    SClass_ID sc_;
    Class_ID id_;
    const wchar_t* className_;
    ParamBlockDesc2* weightsDesc_;
    IParamBlock2* weights_ = nullptr;
    Control* cut_ = nullptr;
    std::vector<Control*> items_;
    std::vector<WStr> names_; // null: the entry shows its controller's class name
    int active_ = 0;
    WStr cutName_;
};

ListSlotRestore::ListSlotRestore(ListControl* list, int index, bool inserted)
    : list_(list), serial_(list->HostSerial()), index_(index), inserted_(inserted) {}

void ListSlotRestore::Apply(bool insert) {
    if (!IsLive(list_, serial_)) return;
    if (insert)
        list_->InsertSlot(index_);
    else
        list_->EraseSlot(index_);
}

ListStateRestore::ListStateRestore(ListControl* list, ListState state, bool before,
                                   RefMessage message)
    : list_(list), serial_(list->HostSerial()), state_(std::move(state)), before_(before),
      message_(message) {}

void ListStateRestore::Apply() {
    if (!IsLive(list_, serial_)) return;
    list_->SetState(state_);
    list_->NotifyDependents(FOREVER, message_ == REFMSG_CHANGE ? 0 : PART_ALL, message_);
}

extern ParamBlockDesc2 thePositionWeights;
extern ParamBlockDesc2 theRotationWeights;
extern ParamBlockDesc2 theScaleWeights;

ListControl* NewList(SClass_ID sc, Class_ID id, const wchar_t* name, ParamBlockDesc2* weights,
                     BOOL loading) {
    auto* list = new ListControl(sc, id, name, weights);
    if (!loading) list->MakeWeights();
    return list;
}

BuiltinClassDesc thePositionList(
    L"Position_List", SCLASS_CTRL_POSITION, POSITION_LIST_CLASS_ID,
    [](BOOL loading) -> void* {
        return static_cast<Animatable*>(NewList(SCLASS_CTRL_POSITION, POSITION_LIST_CLASS_ID,
                                                L"Position List", &thePositionWeights, loading));
    },
    L"Controllers");
BuiltinClassDesc theRotationList(
    L"Rotation_List", SCLASS_CTRL_ROTATION, ROTATION_LIST_CLASS_ID,
    [](BOOL loading) -> void* {
        return static_cast<Animatable*>(NewList(SCLASS_CTRL_ROTATION, ROTATION_LIST_CLASS_ID,
                                                L"Rotation List", &theRotationWeights, loading));
    },
    L"Controllers");
BuiltinClassDesc theScaleList(
    L"Scale_List", SCLASS_CTRL_SCALE, SCALE_LIST_CLASS_ID,
    [](BOOL loading) -> void* {
        return static_cast<Animatable*>(NewList(SCLASS_CTRL_SCALE, SCALE_LIST_CLASS_ID,
                                                L"Scale List", &theScaleWeights, loading));
    },
    L"Controllers");

// The weights block of each kind of list: block 0, the list's reference 0.
ParamDef WeightTable() {
    return ParamDef(kWeightParam, L"weight", TYPE_FLOAT_TAB, P_ANIMATABLE).Default(1.0f);
}
ParamBlockDesc2 thePositionWeights(0, L"weights", 0, &thePositionList, P_AUTO_CONSTRUCT,
                                   kWeightsRef, {WeightTable()});
ParamBlockDesc2 theRotationWeights(0, L"weights", 0, &theRotationList, P_AUTO_CONSTRUCT,
                                   kWeightsRef, {WeightTable()});
ParamBlockDesc2 theScaleWeights(0, L"weights", 0, &theScaleList, P_AUTO_CONSTRUCT, kWeightsRef,
                                {WeightTable()});

} // namespace
} // namespace host
