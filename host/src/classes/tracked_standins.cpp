// The stand-ins of the tracked-classes table: one class per row, built on the host base class of
// the row's superclass. A stand-in holds references 0..n-1 as its sub-animatables ("Slot i"),
// answers the row's leaf, animation-copy and interface queries (answers a test may change per
// instance) and, for controllers, keeps a value like the host's default controllers.

#include <memory>
#include <type_traits>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "sdk/fp.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/trackedclasses.h"
#include "src/classes/answer_tweaks.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"

namespace host {
namespace {

constexpr USHORT kSlotsChunk = 0x0100;
constexpr USHORT kBaseChunk = 0x0200;
// A count beyond this in a file is corrupt data.
constexpr int kMaxLoadedSlots = 1 << 16;

class AnsweredInterface : public BaseInterface {
public:
    explicit AnsweredInterface(Interface_ID id) : id_(id) {}
    Interface_ID GetID() override { return id_; }

private:
    Interface_ID id_;
};

// What tests reach through an Animatable*: the answers, and the slots.
class IStandIn : public IAnswerTweaks {
public:
    virtual void SetSlotCount(int count) = 0;
    virtual bool SetSlot(int index, ReferenceTarget* target) = 0;
};

template <class Base> class StandIn : public Base, public IStandIn {
public:
    explicit StandIn(const TrackedClass& row)
        : row_(row), leaf_(row.leaf), canCopy_(row.canCopyAnim), iface_(row.iface) {}

    Class_ID ClassID() override { return row_.classID; }
    SClass_ID SuperClassID() override { return row_.superClassID; }
    void GetClassName(WStr& s, bool) const override { s = WStr(row_.name); }
    BOOL CanCopyAnim() override { return canCopy_; }

    using Base::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == row_.iface) return &iface_;
        return Base::GetInterface(id);
    }

    int NumRefs() override { return static_cast<int>(slots_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? slots_[static_cast<std::size_t>(i)] : nullptr;
    }
    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    WStr SubAnimName(int i, bool) override {
        return i >= 0 && i < NumRefs() ? WStr(L"Slot " + std::to_wstring(i + 1)) : WStr();
    }
    int SubNumToRefNum(int subNum) override {
        return subNum >= 0 && subNum < NumRefs() ? subNum : -1;
    }
    BOOL CanDeleteSubAnim(int i) override { return i >= 0 && i < NumRefs(); }
    void DeleteSubAnim(int i) override {
        if (CanDeleteSubAnim(i)) this->DeleteReference(i);
    }
    BOOL CanAssignController(int subNum) override { return subNum >= 0 && subNum < NumRefs(); }
    BOOL AssignController(Animatable* control, int subNum) override {
        if (!CanAssignController(subNum) || (control && !control->IsRefTarget())) return FALSE;
        this->ReplaceReference(subNum, static_cast<ReferenceTarget*>(control));
        this->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        StandIn* copy = MakeCopy(remap);
        copy->leaf_ = leaf_;
        copy->canCopy_ = canCopy_;
        copy->SetSlotCount(NumRefs());
        for (int i = 0; i < NumRefs(); ++i)
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        return copy;
    }

    // The slot count, then the base class's own data in a chunk of its own.
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        const int count = NumRefs();
        isave->BeginChunk(kSlotsChunk);
        isave->Write(&count, sizeof(count), &written);
        isave->EndChunk();
        isave->BeginChunk(kBaseChunk);
        const IOResult res = Base::Save(isave);
        isave->EndChunk();
        return res;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kSlotsChunk) {
                int count = 0;
                ULONG read = 0;
                if (iload->Read(&count, sizeof(count), &read) != IO_OK || count < 0 ||
                    count > kMaxLoadedSlots)
                    return IO_ERROR;
                slots_.assign(static_cast<std::size_t>(count), nullptr);
            } else if (iload->CurChunkID() == kBaseChunk) {
                if (Base::Load(iload) != IO_OK) return IO_ERROR;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

    // ---- IStandIn
    void SetLeaf(BOOL leaf) override { leaf_ = leaf; }
    void SetCanCopy(BOOL canCopy) override { canCopy_ = canCopy; }
    void SetSlotCount(int count) override {
        for (int i = NumRefs() - 1; i >= count; --i)
            if (slots_[static_cast<std::size_t>(i)]) this->DeleteReference(i);
        slots_.resize(static_cast<std::size_t>(std::max(count, 0)), nullptr);
    }
    bool SetSlot(int index, ReferenceTarget* target) override {
        return index >= 0 && index < NumRefs() &&
               this->ReplaceReference(index, target) == REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) slots_[static_cast<std::size_t>(i)] = target;
    }
    // A new instance of the same row with this one's base data.
    // (Controllers make theirs themselves.)
    virtual StandIn* MakeCopy(RemapDir& remap) {
        if constexpr (std::is_abstract_v<StandIn>) {
            return nullptr;
        } else {
            auto* copy = new StandIn(row_);
            // A modifier's copy has its name and switches, as every modifier's.
            if constexpr (std::is_base_of_v<Modifier, Base>) {
                if (this->HasOwnName()) copy->SetName(this->GetName());
                if (!this->IsEnabled()) copy->DisableMod();
                if (!this->IsEnabledInViews()) copy->DisableModInViews();
                if (!this->IsEnabledInRender()) copy->DisableModInRender();
            }
            this->BaseClone(this, copy, remap);
            return copy;
        }
    }

    const TrackedClass& row_;
    BOOL leaf_;
    BOOL canCopy_;

private:
    AnsweredInterface iface_;
    std::vector<ReferenceTarget*> slots_;
};

// A controller that keeps keyed values of T like the host's default controllers.
template <class T> class StandInKeyed : public StandIn<KeyedControl<T>> {
public:
    using StandIn<KeyedControl<T>>::StandIn;
    BOOL IsLeaf() override { return this->leaf_; }

protected:
    KeyedControl<T>* MakeEmpty() override { return new StandInKeyed(this->row_); }
    StandIn<KeyedControl<T>>* MakeCopy(RemapDir& remap) override {
        return static_cast<StandInKeyed*>(KeyedControl<T>::Clone(remap));
    }
};

// Position, rotation and scale controllers read relative into a Matrix3.
template <class T, Matrix3 (*ToMatrix)(const T&)>
class StandInTransformPart : public StandInKeyed<T> {
public:
    using StandInKeyed<T>::StandInKeyed;

protected:
    KeyedControl<T>* MakeEmpty() override { return new StandInTransformPart(this->row_); }
    void GetRelative(const T& v, void* val) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = ToMatrix(v) * *m;
    }
};

// A transform controller holding one local transform.
class MatrixValue : public Control {
public:
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = method == CTRL_RELATIVE ? local_ * *m : local_;
    }
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
        const Matrix3& v = *static_cast<const Matrix3*>(val);
        local_ = method == CTRL_RELATIVE ? v * local_ : v;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SCLASS_CTRL_MATRIX3) return;
        Interval valid = FOREVER;
        from->GetValue(0, &local_, valid, CTRL_ABSOLUTE);
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

protected:
    Matrix3 local_;
};

class StandInMatrix : public StandIn<MatrixValue> {
public:
    using StandIn<MatrixValue>::StandIn;
    BOOL IsLeaf() override { return leaf_; }
    BOOL IsReplaceable() override { return replaceable_; }
    bool SetReplaceable(BOOL replaceable) override {
        replaceable_ = replaceable;
        return true;
    }

protected:
    StandIn<MatrixValue>* MakeCopy(RemapDir& remap) override {
        auto* copy = new StandInMatrix(row_);
        copy->local_ = local_;
        copy->replaceable_ = replaceable_;
        BaseClone(this, copy, remap);
        return copy;
    }

private:
    BOOL replaceable_ = TRUE;
};

// A plain object of a superclass that has no base class of its own.
class PlainObject : public Object {};

Animatable* NewStandIn(const TrackedClass& row) {
    switch (row.superClassID) {
    case SCLASS_MATERIAL:
        return new StandIn<Mtl>(row);
    case SCLASS_TEXMAP:
        return new StandIn<Texmap>(row);
    case SCLASS_OSMODIFIER:
        return new StandIn<OSModifier>(row);
    case SCLASS_WSMODIFIER:
        return new StandIn<WSModifier>(row);
    case SCLASS_GEOMOBJECT:
        return new StandIn<GeomObject>(row);
    case SCLASS_SHAPE:
        return new StandIn<ShapeObject>(row);
    case SCLASS_HELPER:
        return new StandIn<HelperObject>(row);
    case SCLASS_CAMERA:
        return new StandIn<CameraObject>(row);
    case SCLASS_LIGHT:
        return new StandIn<LightObject>(row);
    case SCLASS_WSM_OBJECT:
    case SCLASS_XREF_OBJECT:
        return new StandIn<PlainObject>(row);
    case SCLASS_CUSTATTRIB:
        return new StandIn<CustAttrib>(row);
    case SCLASS_CTRL_FLOAT:
        return new StandInKeyed<float>(row);
    case SCLASS_CTRL_POINT3:
        return new StandInKeyed<Point3>(row);
    case SCLASS_CTRL_POSITION:
        return new StandInTransformPart<Point3, PositionMatrix>(row);
    case SCLASS_CTRL_ROTATION:
        return new StandInTransformPart<Quat, RotationMatrix>(row);
    case SCLASS_CTRL_SCALE:
        return new StandInTransformPart<ScaleValue, ScaleValueMatrix>(row);
    case SCLASS_CTRL_MATRIX3:
        return new StandInMatrix(row);
    default:
        return new StandIn<ReferenceTarget>(row);
    }
}

const wchar_t* CategoryOf(SClass_ID sc) {
    switch (sc) {
    case SCLASS_CTRL_FLOAT:
    case SCLASS_CTRL_POINT3:
    case SCLASS_CTRL_MATRIX3:
    case SCLASS_CTRL_POSITION:
    case SCLASS_CTRL_ROTATION:
    case SCLASS_CTRL_SCALE:
        return L"Controllers";
    default:
        return L"Standard";
    }
}

struct Registrations {
    Registrations() {
        for (const TrackedClass& row : TrackedClasses()) {
            if (row.standIn) {
                descs.push_back(std::make_unique<BuiltinClassDesc>(
                    row.name, row.superClassID, row.classID,
                    [&row](BOOL) -> void* { return NewStandIn(row); }, CategoryOf(row.superClassID),
                    0));
            } else if (row.superClassID == SCLASS_LIGHT && row.classID != OMNI_LIGHT_CLASS_ID) {
                // The omni light is registered with the scene's classes.
                const Class_ID id = row.classID;
                descs.push_back(std::make_unique<BuiltinClassDesc>(
                    row.name, row.superClassID, row.classID,
                    [id](BOOL) -> void* { return static_cast<Animatable*>(NewStandardLight(id)); },
                    L"Lights"));
            }
        }
    }
    std::vector<std::unique_ptr<BuiltinClassDesc>> descs;
};

Registrations theRegistrations;

IStandIn* AsStandIn(Animatable* anim) {
    return dynamic_cast<IStandIn*>(anim);
}

} // namespace

namespace test {

bool SetLeafAnswer(Animatable* anim, BOOL leaf) {
    auto* s = dynamic_cast<IAnswerTweaks*>(anim);
    if (s) s->SetLeaf(leaf);
    return s != nullptr;
}

bool SetCanCopyAnimAnswer(Animatable* anim, BOOL canCopy) {
    auto* s = dynamic_cast<IAnswerTweaks*>(anim);
    if (s) s->SetCanCopy(canCopy);
    return s != nullptr;
}

bool SetReplaceableAnswer(Animatable* anim, BOOL replaceable) {
    auto* s = dynamic_cast<IAnswerTweaks*>(anim);
    return s && s->SetReplaceable(replaceable);
}

bool SetStandInSlotCount(Animatable* anim, int count) {
    IStandIn* s = AsStandIn(anim);
    if (s) s->SetSlotCount(count);
    return s != nullptr;
}

bool SetStandInSlot(Animatable* anim, int index, ReferenceTarget* target) {
    IStandIn* s = AsStandIn(anim);
    return s && s->SetSlot(index, target);
}

} // namespace test
} // namespace host
