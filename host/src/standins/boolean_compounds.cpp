// The Boolean compound objects. Each keeps its parameter block 0 as reference and
// sub-animatable 0, then empty fixed slots (none for the geometric Boolean, two for the others),
// then two sub-animatables per operand: its object, held as an item of the block's reference
// table "operands" (so the geometric Boolean is the parent of its operands' stacks, whose derived
// objects its block holds), and its transform (empty in the stand-in). Per operand a name and a
// switched-off flag, and one solo index, kept by the object; the two published interfaces answer
// the flag and the solo index by reference, as the host's do.

#include <cstdint>
#include <vector>

#include "sdk/booleans.h"
#include "sdk/chunkio.h"
#include "sdk/fpvalue.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "sdk/refmessages.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr USHORT kCountChunk = 0x0100;
constexpr USHORT kNameChunk = 0x0110;
constexpr USHORT kOffChunk = 0x0120;
constexpr USHORT kSoloChunk = 0x0130;
// More operands than this in a file is damaged data.
constexpr int kMaxOperands = 1 << 16;

struct OperandState {
    std::vector<std::wstring> names;
    std::vector<int> off;
    int solo = -1;
};

// What a Boolean answers, whatever its base class.
class IBooleanCompound {
public:
    virtual ~IBooleanCompound() = default;
    virtual int NumOperands() = 0;
    virtual ReferenceTarget* OperandObject(int i) = 0;
    // Answers the new operand's index; -1 without a block.
    virtual int AddOperand(ReferenceTarget* object, const std::wstring& name) = 0;
    virtual bool SetOperandObject(int i, ReferenceTarget* object) = 0;
    virtual OperandState State() = 0;
    // Sets the state (recorded for undo) and sends REFMSG_CHANGE when a flag or the solo
    // index changed.
    virtual void ChangeState(const OperandState& after) = 0;
};

FPInterfaceDesc* GeometryDesc();
FPInterfaceDesc* ShapeDesc();

// One of the two published interfaces over a Boolean's state.
class OperandInterface : public FPMixinInterface {
public:
    OperandInterface(IBooleanCompound* owner, bool geometry) : owner_(owner), geometry_(geometry) {}
    FPInterfaceDesc* GetDesc() override { return geometry_ ? GeometryDesc() : ShapeDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams* p) override {
        const FunctionID solo = geometry_ ? BOOLEAN_GEOMETRY_FN_SOLO : BOOLEAN_SHAPE_FN_SOLO;
        const FunctionID off =
            geometry_ ? BOOLEAN_GEOMETRY_FN_OPERAND_OFF : BOOLEAN_SHAPE_FN_OPERAND_OFF;
        const OperandState s = owner_->State();
        if (fid == solo) {
            if (!p || p->Count() != 1 || !FPIsByRef((*p)[0].type) || !(*p)[0].iptr) return FPS_FAIL;
            *(*p)[0].iptr = s.solo;
            return FPS_OK;
        }
        if (fid == off) {
            if (!p || p->Count() != 2 || !FPIsByRef((*p)[1].type) || !(*p)[1].bptr) return FPS_FAIL;
            const int i = (*p)[0].i;
            if (i < 0 || i >= static_cast<int>(s.off.size())) return FPS_FAIL;
            *(*p)[1].bptr = s.off[static_cast<std::size_t>(i)] ? TRUE : FALSE;
            return FPS_OK;
        }
        return FPS_NO_SUCH_FUNCTION;
    }

private:
    IBooleanCompound* owner_;
    bool geometry_;
};

template <class Base> class BooleanCompound : public Base, public IBooleanCompound {
public:
    BooleanCompound(const wchar_t* name, Class_ID id, int fixed, int iface)
        : name_(name), id_(id), fixed_(fixed), iface_(iface),
          refs_(static_cast<std::size_t>(fixed)), geometry_(this, true), shape_(this, false) {}
    ~BooleanCompound() override { this->DeleteAllRefs(); }

    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override { s = name_; }
    using Base::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (iface_ == 1 && id == BOOLEAN_GEOMETRY_INTERFACE) return &geometry_;
        if (iface_ == 2 && id == BOOLEAN_SHAPE_INTERFACE) return &shape_;
        return Base::GetInterface(id);
    }

    // Reference 0 the block, then the empty fixed slots.
    int NumRefs() override { return fixed_; }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
    }
    IParamBlock2* Block() { return dynamic_cast<IParamBlock2*>(GetReference(0)); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? Block() : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        IParamBlock2* pb = Block();
        return pb && pb->ID() == id ? pb : nullptr;
    }

    int NumSubs() override { return fixed_ + 2 * NumOperands(); }
    Animatable* SubAnim(int i) override {
        if (i < 0 || i >= NumSubs()) return nullptr;
        if (i < fixed_) return GetReference(i);
        return (i - fixed_) % 2 == 0 ? OperandObject((i - fixed_) / 2) : nullptr;
    }
    // An operand's object is the block's reference, not the Boolean's.
    int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < fixed_ ? subNum : -1; }
    WStr SubAnimName(int i, bool) override {
        if (i < 0 || i >= NumSubs()) return WStr();
        if (i == 0) return WStr(L"Parameters");
        if (i < fixed_) return WStr(L"Slot " + std::to_wstring(i + 1));
        const std::wstring& name = state_.names[static_cast<std::size_t>((i - fixed_) / 2)];
        return WStr((i - fixed_) % 2 == 0 ? name : name + L" Transform");
    }

    // A change of an operand's object reaches the Boolean's dependents as its own change; the
    // block's messages during the Boolean's own operand edits stay here (the edit sends its own).
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return ownEdits_ > 0 ? REF_STOP : REF_SUCCEED;
    }

    // ---- IBooleanCompound
    int NumOperands() override { return static_cast<int>(state_.names.size()); }
    ReferenceTarget* OperandObject(int i) override {
        IParamBlock2* pb = Block();
        return pb && i >= 0 && i < pb->Count(BOOLEAN_OPERANDS)
                   ? pb->GetReferenceTarget(BOOLEAN_OPERANDS, 0, i)
                   : nullptr;
    }
    int AddOperand(ReferenceTarget* object, const std::wstring& name) override {
        IParamBlock2* pb = Block();
        if (!pb) return -1; // a Boolean read from a damaged file has no block to hold operands
        const int i = NumOperands();
        if (theHold.Holding()) theHold.Put(new AddRestore(this, name));
        PushOperand(name);
        {
            OwnEdit edit(this);
            pb->SetCount(BOOLEAN_OPERANDS, i + 1);
            pb->SetValue(BOOLEAN_OPERANDS, 0, object, i);
        }
        this->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return i;
    }
    bool SetOperandObject(int i, ReferenceTarget* object) override {
        IParamBlock2* pb = Block();
        if (!pb || i < 0 || i >= NumOperands()) return false;
        {
            OwnEdit edit(this);
            if (pb->Count(BOOLEAN_OPERANDS) <= i) pb->SetCount(BOOLEAN_OPERANDS, i + 1);
            pb->SetValue(BOOLEAN_OPERANDS, 0, object, i);
        }
        this->NotifyDependents(FOREVER, PART_ALL, REFMSG_BOOLEAN_OPERAND_REPLACED);
        return true;
    }
    OperandState State() override { return state_; }
    void ChangeState(const OperandState& after) override {
        if (after.names.size() != state_.names.size()) return;
        if (theHold.Holding()) theHold.Put(new StateRestore(this, state_, after));
        Apply(after);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BooleanCompound(name_, id_, fixed_, iface_);
        copy->state_ = state_;
        for (int i = 0; i < NumRefs(); ++i)
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        this->BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        const int count = NumOperands();
        isave->BeginChunk(kCountChunk);
        isave->Write(&count, sizeof(count), &written);
        isave->EndChunk();
        for (int i = 0; i < count; ++i) {
            isave->BeginChunk(kNameChunk);
            isave->WriteWString(state_.names[static_cast<std::size_t>(i)].c_str());
            isave->EndChunk();
        }
        isave->BeginChunk(kOffChunk);
        for (int off : state_.off)
            isave->Write(&off, sizeof(off), &written);
        isave->EndChunk();
        isave->BeginChunk(kSoloChunk);
        isave->Write(&state_.solo, sizeof(state_.solo), &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        OperandState loaded;
        int count = -1;
        IOResult res;
        ULONG read = 0;
        while ((res = iload->OpenChunk()) == IO_OK) {
            const USHORT id = iload->CurChunkID();
            if (id == kCountChunk) {
                if (iload->Read(&count, sizeof(count), &read) != IO_OK || count < 0 ||
                    count > kMaxOperands)
                    return IO_ERROR;
            } else if (id == kNameChunk) {
                wchar_t* text = nullptr;
                if (iload->ReadWStringChunk(text) != IO_OK) return IO_ERROR;
                loaded.names.emplace_back(text ? text : L"");
            } else if (id == kOffChunk) {
                int off = 0;
                while (iload->CurChunkLength() >= sizeof(off) * (loaded.off.size() + 1) &&
                       iload->Read(&off, sizeof(off), &read) == IO_OK)
                    loaded.off.push_back(off != 0);
            } else if (id == kSoloChunk) {
                if (iload->Read(&loaded.solo, sizeof(loaded.solo), &read) != IO_OK) return IO_ERROR;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        if (res != IO_END || count < 0 || static_cast<int>(loaded.names.size()) != count ||
            static_cast<int>(loaded.off.size()) != count)
            return IO_ERROR;
        state_ = loaded;
        return IO_OK;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = target;
    }

private:
    // Keeps the block's messages from the dependents while the Boolean edits its operands.
    class OwnEdit {
    public:
        explicit OwnEdit(BooleanCompound* b) : b_(b) { ++b_->ownEdits_; }
        ~OwnEdit() { --b_->ownEdits_; }
        OwnEdit(const OwnEdit&) = delete;
        OwnEdit& operator=(const OwnEdit&) = delete;

    private:
        BooleanCompound* b_;
    };

    void PushOperand(const std::wstring& name) {
        state_.names.push_back(name);
        state_.off.push_back(0);
    }
    void PopOperand() {
        state_.names.pop_back();
        state_.off.pop_back();
        if (state_.solo >= NumOperands()) state_.solo = -1;
    }

    // The added operand's name and flag; the block undoes its own item.
    class AddRestore : public RestoreObj {
    public:
        AddRestore(BooleanCompound* owner, std::wstring name)
            : owner_(owner), serial_(owner->HostSerial()), name_(std::move(name)),
              index_(owner->NumOperands()) {}
        void Restore(int) override {
            if (!IsLive(owner_, serial_) || owner_->NumOperands() != index_ + 1) return;
            owner_->PopOperand();
            owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        }
        void Redo() override {
            if (!IsLive(owner_, serial_) || owner_->NumOperands() != index_) return;
            owner_->PushOperand(name_);
            owner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        }

    private:
        BooleanCompound* owner_;
        std::uint64_t serial_;
        std::wstring name_;
        int index_;
    };

    void Apply(const OperandState& after) {
        const bool changed = after.off != state_.off || after.solo != state_.solo;
        state_ = after;
        if (changed) this->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

    class StateRestore : public RestoreObj {
    public:
        StateRestore(BooleanCompound* owner, OperandState before, OperandState after)
            : owner_(owner), serial_(owner->HostSerial()), before_(std::move(before)),
              after_(std::move(after)) {}
        void Restore(int) override { Put(after_, before_); }
        void Redo() override { Put(before_, after_); }

    private:
        // Only what this edit changed goes back: later edits of other fields stay.
        void Put(const OperandState& from, const OperandState& to) {
            if (!IsLive(owner_, serial_)) return;
            OperandState s = owner_->state_;
            for (std::size_t i = 0; i < s.names.size() && i < to.names.size(); ++i) {
                if (from.names[i] != to.names[i]) s.names[i] = to.names[i];
                if (from.off[i] != to.off[i]) s.off[i] = to.off[i];
            }
            if (from.solo != to.solo) s.solo = to.solo;
            owner_->Apply(s);
        }

        BooleanCompound* owner_;
        std::uint64_t serial_;
        OperandState before_, after_;
    };

    const wchar_t* name_;
    Class_ID id_;
    int fixed_;
    int iface_; // 0 none, 1 geometry, 2 shape
    OperandState state_;
    std::vector<ReferenceTarget*> refs_;
    int ownEdits_ = 0;
    OperandInterface geometry_;
    OperandInterface shape_;
};

template <class Base>
Animatable* NewBoolean(BuiltinClassDesc* desc, Class_ID id, int fixed, int iface, BOOL loading) {
    auto* b = new BooleanCompound<Base>(desc->ClassName(), id, fixed, iface);
    if (!loading) MakeAutoParamBlocks(desc, b);
    return static_cast<Animatable*>(b);
}

BuiltinClassDesc theGeometryBoolean(
    L"Boolean_Object", SCLASS_GEOMOBJECT, BOOLEAN_GEOMETRY_CLASS_ID,
    [](BOOL loading) -> void* {
        return NewBoolean<GeomObject>(&theGeometryBoolean, BOOLEAN_GEOMETRY_CLASS_ID, 1, 1,
                                      loading);
    },
    L"Compound Objects");
BuiltinClassDesc theShapeBoolean(
    L"Boolean_Shape", SCLASS_SHAPE, BOOLEAN_SHAPE_CLASS_ID,
    [](BOOL loading) -> void* {
        return NewBoolean<ShapeObject>(&theShapeBoolean, BOOLEAN_SHAPE_CLASS_ID, 3, 2, loading);
    },
    L"Compound Objects");
BuiltinClassDesc thePlainBoolean(
    L"Boolean_Plain", SCLASS_GEOMOBJECT, BOOLEAN_PLAIN_CLASS_ID,
    [](BOOL loading) -> void* {
        return NewBoolean<GeomObject>(&thePlainBoolean, BOOLEAN_PLAIN_CLASS_ID, 3, 0, loading);
    },
    L"Compound Objects");

ParamBlockDesc2
    theGeometryBooleanParams(0, L"params", 0, &theGeometryBoolean, P_AUTO_CONSTRUCT, 0,
                             {ParamDef(BOOLEAN_OPERANDS, L"operands", TYPE_REFTARG | TYPE_TAB)});
ParamBlockDesc2
    theShapeBooleanParams(0, L"params", 0, &theShapeBoolean, P_AUTO_CONSTRUCT, 0,
                          {ParamDef(BOOLEAN_OPERANDS, L"operands", TYPE_REFTARG | TYPE_TAB)});
ParamBlockDesc2
    thePlainBooleanParams(0, L"params", 0, &thePlainBoolean, P_AUTO_CONSTRUCT, 0,
                          {ParamDef(BOOLEAN_OPERANDS, L"operands", TYPE_REFTARG | TYPE_TAB)});

FPInterfaceDesc theGeometryInterface(
    BOOLEAN_GEOMETRY_INTERFACE, L"BooleanOperands", 0, &theGeometryBoolean, FP_MIXIN,
    {FPFunctionDef(BOOLEAN_GEOMETRY_FN_SOLO, L"getSoloIndex", TYPE_VOID, {{L"index", TYPE_INT_BR}}),
     FPFunctionDef(BOOLEAN_GEOMETRY_FN_OPERAND_OFF, L"getOperandOff", TYPE_VOID,
                   {{L"index", TYPE_INDEX}, {L"off", TYPE_BOOL_BR}})});
FPInterfaceDesc theShapeInterface(
    BOOLEAN_SHAPE_INTERFACE, L"ShapeBooleanOperands", 0, &theShapeBoolean, FP_MIXIN,
    {FPFunctionDef(BOOLEAN_SHAPE_FN_SOLO, L"getSoloIndex", TYPE_VOID, {{L"index", TYPE_INT_BR}}),
     FPFunctionDef(BOOLEAN_SHAPE_FN_OPERAND_OFF, L"getOperandOff", TYPE_VOID,
                   {{L"index", TYPE_INDEX}, {L"off", TYPE_BOOL_BR}})});

FPInterfaceDesc* GeometryDesc() {
    return &theGeometryInterface;
}
FPInterfaceDesc* ShapeDesc() {
    return &theShapeInterface;
}

IBooleanCompound* AsBoolean(Animatable* a) {
    return dynamic_cast<IBooleanCompound*>(a);
}

template <class Edit> bool EditState(Animatable* a, Edit edit) {
    IBooleanCompound* b = AsBoolean(a);
    if (!b) return false;
    OperandState s = b->State();
    if (!edit(s)) return false;
    b->ChangeState(s);
    return true;
}

bool InRange(const OperandState& s, int i) {
    return i >= 0 && i < static_cast<int>(s.names.size());
}

} // namespace

int NumBooleanOperands(Animatable* boolean) {
    IBooleanCompound* b = AsBoolean(boolean);
    return b ? b->NumOperands() : 0;
}

int AddBooleanOperand(Animatable* boolean, ReferenceTarget* object, const std::wstring& name) {
    IBooleanCompound* b = AsBoolean(boolean);
    return b ? b->AddOperand(object, name) : -1;
}

ReferenceTarget* GetBooleanOperandObject(Animatable* boolean, int i) {
    IBooleanCompound* b = AsBoolean(boolean);
    return b ? b->OperandObject(i) : nullptr;
}

bool SetBooleanOperandObject(Animatable* boolean, int i, ReferenceTarget* object) {
    IBooleanCompound* b = AsBoolean(boolean);
    return b && b->SetOperandObject(i, object);
}

bool SetBooleanOperandName(Animatable* boolean, int i, const std::wstring& name) {
    return EditState(boolean, [&](OperandState& s) {
        if (!InRange(s, i)) return false;
        s.names[static_cast<std::size_t>(i)] = name;
        return true;
    });
}

bool SetBooleanOperandActive(Animatable* boolean, int i, bool active) {
    return EditState(boolean, [&](OperandState& s) {
        if (!InRange(s, i)) return false;
        s.off[static_cast<std::size_t>(i)] = active ? 0 : 1;
        return true;
    });
}

bool SetBooleanSoloIndex(Animatable* boolean, int index) {
    return EditState(boolean, [&](OperandState& s) {
        if (index != -1 && !InRange(s, index)) return false;
        s.solo = index;
        return true;
    });
}

std::wstring GetBooleanOperandName(Animatable* boolean, int i) {
    IBooleanCompound* b = AsBoolean(boolean);
    const OperandState s = b ? b->State() : OperandState();
    return InRange(s, i) ? s.names[static_cast<std::size_t>(i)] : std::wstring();
}

bool GetBooleanOperandActive(Animatable* boolean, int i) {
    IBooleanCompound* b = AsBoolean(boolean);
    const OperandState s = b ? b->State() : OperandState();
    return InRange(s, i) && s.off[static_cast<std::size_t>(i)] == 0;
}

int GetBooleanSoloIndex(Animatable* boolean) {
    IBooleanCompound* b = AsBoolean(boolean);
    return b ? b->State().solo : -1;
}

} // namespace host
