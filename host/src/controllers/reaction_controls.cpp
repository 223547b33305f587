// The five reaction controllers, their holder of the followed object and their reaction master
// with its set of reactions (see sdk/reaction.h). A reaction controller keeps keyed values like
// the default controllers of its superclass (the reaction curves are not modelled); what it
// models is whom it follows and how it tells its dependents that the followed object changed.
// Leaf controllers that copy animation; the holder and the master are not sub-animatables.

#include "sdk/chunkio.h"
#include "sdk/reaction.h"
#include "src/classes/answer_tweaks.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr Class_ID kHolderClassID{0x52454143, 0x484c4452};
constexpr Class_ID kMasterClassID{0x52454143, 0x4d535452};
constexpr Class_ID kSetClassID{0x52454143, 0x53455420};

// Holds the followed object as reference 0 and passes its messages on to the controller.
class ReactionHolder : public ReferenceTarget {
public:
    Class_ID ClassID() override { return kHolderClassID; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    void GetClassName(WStr& s, bool) const override { s = L"Reaction_Holder"; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? followed_ : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    // A copy follows the same object.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ReactionHolder;
        copy->ReplaceReference(0, followed_);
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) followed_ = target;
    }

private:
    ReferenceTarget* followed_ = nullptr;
};

// The set of reactions: their count.
class ReactionSet : public ReferenceTarget, public IReactionSet {
public:
    Class_ID ClassID() override { return kSetClassID; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    void GetClassName(WStr& s, bool) const override { s = L"Reaction_Set"; }
    using ReferenceTarget::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == REACTION_SET_INTERFACE ? static_cast<IReactionSet*>(this)
                                            : ReferenceTarget::GetInterface(id);
    }
    int GetReactionCount() override { return count_; }
    // Undoable.
    void SetCount(int count) {
        if (count == count_ || count < 0) return;
        SetUndoable(
            this, count_, count, [this](int n) { count_ = n; }, L"Reactions");
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ReactionSet;
        copy->count_ = count_;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kCountChunk);
        isave->Write(&count_, sizeof(count_), &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            int count = 0;
            if (iload->CurChunkID() == kCountChunk) {
                if (iload->Read(&count, sizeof(count), &read) != IO_OK || count < 0 ||
                    count > kMaxReactions)
                    return IO_ERROR;
                count_ = count;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    static constexpr USHORT kCountChunk = 0x0001;
    static constexpr int kMaxReactions = 1 << 16;

    int count_ = 0;
};

// The reaction master: of the reaction kind, its set of reactions as reference and first
// sub-animatable.
class ReactionMaster : public ReferenceTarget {
public:
    Class_ID ClassID() override { return kMasterClassID; }
    SClass_ID SuperClassID() override { return REACTION_MASTER_KIND; }
    void GetClassName(WStr& s, bool) const override { s = L"Reaction_Master"; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? set_ : nullptr; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? set_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? L"Reactions" : L""; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ReactionMaster;
        copy->ReplaceReference(0, remap.CloneRef(set_));
        BaseClone(this, copy, remap);
        return copy;
    }
    ReactionSet* Set() { return set_; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) set_ = dynamic_cast<ReactionSet*>(target);
    }

private:
    ReactionSet* set_ = nullptr;
};

BuiltinClassDesc theReactionHolder(L"Reaction_Holder", SCLASS_REFMAKER, kHolderClassID,
                                   MakeFactory<ReactionHolder>(), L"Controllers", 0);
BuiltinClassDesc theReactionSet(L"Reaction_Set", SCLASS_REFMAKER, kSetClassID,
                                MakeFactory<ReactionSet>(), L"Controllers", 0);
BuiltinClassDesc theReactionMaster(L"Reaction_Master", REACTION_MASTER_KIND, kMasterClassID,
                                   MakeFactory<ReactionMaster>(), L"Controllers", 0);

struct ReactionClass {
    const wchar_t* name;
    SClass_ID superClassID;
    Class_ID classID;
};

const ReactionClass kReactionClasses[] = {
    {L"Float_Reaction", SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID},
    {L"Point3_Reaction", SCLASS_CTRL_POINT3, POINT3_REACTION_CLASS_ID},
    {L"Position_Reaction", SCLASS_CTRL_POSITION, POSITION_REACTION_CLASS_ID},
    {L"Rotation_Reaction", SCLASS_CTRL_ROTATION, ROTATION_REACTION_CLASS_ID},
    {L"Scale_Reaction", SCLASS_CTRL_SCALE, SCALE_REACTION_CLASS_ID},
};

FPInterfaceDesc* DescOf(const ReactionClass& c);

// ToMatrix is null for float and point3 controllers: they read relative by adding.
template <class T, Matrix3 (*ToMatrix)(const T&)>
class ReactionControl : public TweakableAnswers<KeyedControl<T>>, public IReactions {
    using Base = TweakableAnswers<KeyedControl<T>>;

public:
    explicit ReactionControl(const ReactionClass& c) : Base(TRUE, TRUE), class_(c) {}

    Class_ID ClassID() override { return class_.classID; }
    SClass_ID SuperClassID() override { return class_.superClassID; }
    void GetClassName(WStr& s, bool) const override { s = class_.name; }
    using Base::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == REACTIONS_INTERFACE ? static_cast<IReactions*>(this) : Base::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return DescOf(class_); }

    // A new controller gets its holder and master (a loaded one gets them from the file).
    void MakeParts() {
        this->ReplaceReference(0, new ReactionHolder);
        auto* master = new ReactionMaster;
        master->ReplaceReference(0, new ReactionSet);
        this->ReplaceReference(1, master);
    }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return holder_;
        return i == 1 ? master_ : nullptr;
    }

    // The followed object changed: the echoes.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                               BOOL) override {
        if (target != holder_ || message != REFMSG_CHANGE) return REF_STOP;
        for (int i = GetCount(); i > 0; --i)
            this->NotifyDependents(FOREVER, PART_ALL, REFMSG_REACTION_ECHO);
        this->NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
        this->NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
        return REF_STOP;
    }

    // ---- IReactions
    void ReactTo(ReferenceTarget* target) override {
        if (holder_) holder_->ReplaceReference(0, target);
    }
    int GetCount() override {
        ReactionSet* set = master_ ? master_->Set() : nullptr;
        return set ? set->GetReactionCount() : 0;
    }
    void Create() override { SetCount(GetCount() + 1); }
    BOOL Delete(int index) override {
        if (index < 0 || index >= GetCount()) return FALSE;
        SetCount(GetCount() - 1);
        return TRUE;
    }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        const int argc = p ? p->Count() : 0;
        switch (fid) {
        case kReactTo:
            if (argc != 1) return FPS_FAIL;
            ReactTo((*p)[0].type == TYPE_INODE ? reinterpret_cast<ReferenceTarget*>((*p)[0].n)
                                               : (*p)[0].r);
            return FPS_OK;
        case kGetCount:
            result = FPValue::Int(GetCount());
            return FPS_OK;
        case kCreate:
            Create();
            return FPS_OK;
        case kDelete:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Bool(Delete((*p)[0].i));
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = static_cast<ReactionControl*>(KeyedControl<T>::Clone(remap));
        this->CopyAnswersTo(copy);
        copy->ReplaceReference(0, remap.CloneRef(holder_));
        copy->ReplaceReference(1, remap.CloneRef(master_));
        return copy;
    }

protected:
    KeyedControl<T>* MakeEmpty() override { return new ReactionControl(class_); }
    void GetRelative(const T& v, void* val) override {
        if (toMatrix_) {
            auto* m = static_cast<Matrix3*>(val);
            *m = toMatrix_(v) * *m;
        } else {
            KeyedControl<T>::GetRelative(v, val);
        }
    }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) holder_ = dynamic_cast<ReactionHolder*>(target);
        if (i == 1) master_ = dynamic_cast<ReactionMaster*>(target);
    }

private:
    void SetCount(int count) {
        if (ReactionSet* set = master_ ? master_->Set() : nullptr) set->SetCount(count);
        this->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }

    const ReactionClass& class_;
    // Null for float and point3 controllers.
    Matrix3 (*toMatrix_)(const T&) = ToMatrix;
    ReactionHolder* holder_ = nullptr;
    ReactionMaster* master_ = nullptr;
};

template <class T, Matrix3 (*ToMatrix)(const T&)>
BuiltinClassDesc::Factory Factory(const ReactionClass& c) {
    return [&c](BOOL loading) -> void* {
        auto* control = new ReactionControl<T, ToMatrix>(c);
        if (!loading) control->MakeParts();
        return static_cast<Animatable*>(control);
    };
}

BuiltinClassDesc theFloatReaction(kReactionClasses[0].name, kReactionClasses[0].superClassID, kReactionClasses[0].classID,
                                  Factory<float, nullptr>(kReactionClasses[0]), L"Controllers", 0);
BuiltinClassDesc thePoint3Reaction(kReactionClasses[1].name, kReactionClasses[1].superClassID, kReactionClasses[1].classID,
                                   Factory<Point3, nullptr>(kReactionClasses[1]), L"Controllers", 0);
BuiltinClassDesc thePositionReaction(kReactionClasses[2].name, kReactionClasses[2].superClassID,
                                     kReactionClasses[2].classID,
                                     Factory<Point3, PositionMatrix>(kReactionClasses[2]), L"Controllers",
                                     0);
BuiltinClassDesc theRotationReaction(kReactionClasses[3].name, kReactionClasses[3].superClassID,
                                     kReactionClasses[3].classID,
                                     Factory<Quat, RotationMatrix>(kReactionClasses[3]), L"Controllers", 0);
BuiltinClassDesc theScaleReaction(kReactionClasses[4].name, kReactionClasses[4].superClassID, kReactionClasses[4].classID,
                                  Factory<ScaleValue, ScaleValueMatrix>(kReactionClasses[4]),
                                  L"Controllers", 0);

// The mixin "reactions" of one class.
class ReactionsDesc : public FPInterfaceDesc {
public:
    explicit ReactionsDesc(ClassDesc* cd)
        : FPInterfaceDesc(REACTIONS_INTERFACE, L"reactions", 0, cd, FP_MIXIN) {
        AppendFunction(FPFunctionDef(IReactions::kReactTo, L"reactTo", TYPE_VOID,
                                     {{L"target", TYPE_REFTARG}}));
        AppendFunction(FPFunctionDef(IReactions::kGetCount, L"getCount", TYPE_INT));
        AppendFunction(FPFunctionDef(IReactions::kCreate, L"create", TYPE_VOID));
        AppendFunction(
            FPFunctionDef(IReactions::kDelete, L"delete", TYPE_BOOL, {{L"index", TYPE_INDEX}}));
    }
};

ReactionsDesc theFloatReactions(&theFloatReaction);
ReactionsDesc thePoint3Reactions(&thePoint3Reaction);
ReactionsDesc thePositionReactions(&thePositionReaction);
ReactionsDesc theRotationReactions(&theRotationReaction);
ReactionsDesc theScaleReactions(&theScaleReaction);

FPInterfaceDesc* DescOf(const ReactionClass& c) {
    FPInterfaceDesc* descs[] = {&theFloatReactions, &thePoint3Reactions, &thePositionReactions,
                                &theRotationReactions, &theScaleReactions};
    return descs[&c - kReactionClasses];
}

} // namespace
} // namespace host
