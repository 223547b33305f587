// Derived objects: an object with a stack of modifiers over it, each with its context.

#include <algorithm>
#include <vector>

#include "sdk/derivedobject.h"
#include "src/scene/chunks.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

class DerivedObject;

struct StackEntry {
    Modifier* mod = nullptr;
    ModContext* mc = nullptr;
};

class DerivedObject final : public IDerivedObject {
public:
    explicit DerivedObject(bool worldSpace) : worldSpace_(worldSpace) {}
    ~DerivedObject() override {
        for (auto& e : entries_)
            delete e.mc;
    }

    Class_ID ClassID() override { return worldSpace_ ? WSM_DERIVOB_CLASS_ID : DERIVOB_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override {
        s = WStr(worldSpace_ ? L"WSMDerivedObject" : L"DerivedObject");
    }

    int NumRefs() override { return 1 + NumModifiers(); }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return object_;
        return i > 0 && i <= NumModifiers() ? entries_[static_cast<std::size_t>(i - 1)].mod
                                            : nullptr;
    }

    // Sub-animatables as the node's pipeline shows them: every modifier of the chain from this
    // derived object down, counted from the bottom of the chain, then the base object.
    int NumSubs() override { return ChainModifiers() + 1; }
    Animatable* SubAnim(int i) override {
        DerivedObject* holder = nullptr;
        const int entry = LocateSub(i, holder);
        if (holder) return holder->entries_[static_cast<std::size_t>(entry)].mod;
        return i == ChainModifiers() ? BaseOfChain() : nullptr;
    }
    WStr SubAnimName(int i, bool localized) override {
        DerivedObject* holder = nullptr;
        const int entry = LocateSub(i, holder);
        if (holder) {
            Modifier* mod = holder->entries_[static_cast<std::size_t>(entry)].mod;
            return mod ? mod->GetName(localized) : WStr();
        }
        return i == ChainModifiers() ? WStr(L"Object") : WStr();
    }
    // Only this derived object's own modifiers and object are its references.
    int SubNumToRefNum(int subNum) override {
        DerivedObject* holder = nullptr;
        const int entry = LocateSub(subNum, holder);
        if (holder) return holder == this ? entry + 1 : -1;
        return subNum == ChainModifiers() && BaseOfChain() == object_ ? 0 : -1;
    }

    ObjectState Eval(TimeValue t) override {
        ObjectState os = object_ ? object_->Eval(t) : ObjectState(this);
        for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
            if (e->mod && e->mod->IsEnabled()) e->mod->ModifyObject(t, *e->mc, &os, nullptr);
        return os;
    }
    Object* FindBaseObject() override { return object_ ? object_->FindBaseObject() : nullptr; }
    void InitNodeName(WStr& name) override {
        if (object_)
            object_->InitNodeName(name);
        else
            Object::InitNodeName(name);
    }
    BOOL CanCopyAnim() override { return TRUE; }
    using IDerivedObject::GetInterface;
    void* GetInterface(ULONG id) override {
        return id == I_DERIVEDOBJECT ? static_cast<void*>(static_cast<IDerivedObject*>(this))
                                     : IDerivedObject::GetInterface(id);
    }

    int NumModifiers() override { return static_cast<int>(entries_.size()); }
    Modifier* GetModifier(int index) override {
        return InStack(index) ? entries_[static_cast<std::size_t>(index)].mod : nullptr;
    }
    ModContext* GetModContext(int index) override {
        return InStack(index) ? entries_[static_cast<std::size_t>(index)].mc : nullptr;
    }
    void AddModifier(Modifier* mod, ModContext* mc, int index) override;
    void DeleteModifier(int index) override;
    Object* GetObjRef() override { return object_; }
    RefResult ReferenceObject(Object* obj) override {
        if (obj == object_) return REF_SUCCEED;
        return ReplaceReference(0, obj);
    }
    BOOL IsWorldSpace() override { return worldSpace_; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new DerivedObject(worldSpace_);
        copy->ReferenceObject(static_cast<Object*>(remap.CloneRef(object_)));
        for (int i = 0; i < NumModifiers(); ++i) {
            const StackEntry& e = entries_[static_cast<std::size_t>(i)];
            copy->AddModifier(static_cast<Modifier*>(remap.CloneRef(e.mod)), new ModContext(*e.mc),
                              i);
        }
        BaseClone(this, copy, remap);
        return copy;
    }

    // The stack's shape: the number of entries (so that the references can be restored after
    // Load) and each entry's context transform and box. Local data is the modifiers' own.
    IOResult Save(ISave* isave) override {
        using namespace chunks;
        WriteValue(isave, kCountChunk, static_cast<int>(entries_.size()));
        for (const StackEntry& e : entries_) {
            isave->BeginChunk(kContextChunk);
            if (e.mc->tm) WriteValue(isave, kContextTMChunk, *e.mc->tm);
            if (e.mc->box) WriteValue(isave, kContextBoxChunk, *e.mc->box);
            isave->EndChunk();
        }
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        using namespace chunks;
        std::size_t context = 0;
        return ForEachChunk(iload, [&](USHORT id) -> IOResult {
            if (id == kCountChunk) {
                int n = 0;
                if (ReadValue(iload, n) != IO_OK || n < 0 || n > kMaxLoadedEntries) return IO_ERROR;
                for (auto& e : entries_)
                    delete e.mc;
                entries_.assign(static_cast<std::size_t>(n), StackEntry{});
                for (auto& e : entries_)
                    e.mc = new ModContext();
                return IO_OK;
            }
            if (id != kContextChunk) return IO_OK;
            if (context >= entries_.size()) return IO_ERROR;
            ModContext* mc = entries_[context++].mc;
            return ForEachChunk(iload, [&](USHORT sub) -> IOResult {
                if (sub == kContextTMChunk) {
                    if (!mc->tm) mc->tm = new Matrix3();
                    return ReadValue(iload, *mc->tm);
                }
                if (sub == kContextBoxChunk) {
                    if (!mc->box) mc->box = new Box3();
                    return ReadValue(iload, *mc->box);
                }
                return IO_OK;
            });
        });
    }

    // Structure edits without undo or message; the stack restore uses them.
    void InsertEntry(int index, ModContext* mc) {
        entries_.insert(entries_.begin() + index, StackEntry{nullptr, mc});
    }
    ModContext* RemoveEntry(int index) {
        ModContext* mc = entries_[static_cast<std::size_t>(index)].mc;
        entries_.erase(entries_.begin() + index);
        return mc;
    }
    void SendStackChanged() {
        NotifyDependents(FOREVER, PART_ALL, REFMSG_MODIFIER_STACK_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0)
            object_ = dynamic_cast<Object*>(target);
        else if (i > 0 && i <= NumModifiers())
            entries_[static_cast<std::size_t>(i - 1)].mod = dynamic_cast<Modifier*>(target);
    }

private:
    enum : USHORT {
        kCountChunk = 0x0100,
        kContextChunk = 0x0110,
        kContextTMChunk = 0x0111,
        kContextBoxChunk = 0x0112,
    };
    // A stack deeper than this in a file is corrupt data, not a scene.
    static constexpr int kMaxLoadedEntries = 1 << 16;

    bool InStack(int index) { return index >= 0 && index < NumModifiers(); }

    // The derived objects of the chain from this one down (another host's derived objects end
    // it).
    std::vector<DerivedObject*> Chain() {
        std::vector<DerivedObject*> chain;
        for (DerivedObject* d = this; d;) {
            chain.push_back(d);
            Object* below = d->object_;
            d = below && below->SuperClassID() == SCLASS_DERIVED_OBJECT
                    ? dynamic_cast<DerivedObject*>(below)
                    : nullptr;
        }
        return chain;
    }
    int ChainModifiers() {
        int n = 0;
        for (DerivedObject* d : Chain())
            n += d->NumModifiers();
        return n;
    }
    Object* BaseOfChain() { return Chain().back()->object_; }
    // The derived object and its entry (from its top) for sub-animatable i; holder null when i
    // is no modifier.
    int LocateSub(int i, DerivedObject*& holder) {
        holder = nullptr;
        if (i < 0) return -1;
        const std::vector<DerivedObject*> chain = Chain();
        for (auto d = chain.rbegin(); d != chain.rend(); ++d) {
            const int n = (*d)->NumModifiers();
            if (i < n) {
                holder = *d;
                return n - 1 - i;
            }
            i -= n;
        }
        return -1;
    }

    bool worldSpace_;
    Object* object_ = nullptr;
    std::vector<StackEntry> entries_; // top first
};

// Undo of a stack entry's insertion (inserted) or removal (!inserted). The entry's reference
// is restored by the reference graph's own record; this one adds or removes the (empty) entry
// and keeps the context while the entry is out of the stack.
class StackRestore : public RestoreObj {
public:
    StackRestore(DerivedObject* dobj, int index, ModContext* mc, bool inserted)
        : dobj_(dobj), serial_(dobj->HostSerial()), index_(index), mc_(mc), inserted_(inserted),
          owned_(!inserted) {}
    ~StackRestore() override {
        if (owned_) delete mc_;
    }
    void Restore(int) override {
        if (inserted_)
            Remove();
        else
            Insert();
    }
    void Redo() override {
        if (inserted_)
            Insert();
        else
            Remove();
    }
    WStr Description() override { return WStr(L"Modifier Stack"); }

private:
    bool Live() const { return IsLive(dobj_, serial_); }
    void Insert() {
        if (!Live() || !owned_) return;
        dobj_->InsertEntry(index_, mc_);
        owned_ = false;
    }
    void Remove() {
        if (!Live() || owned_) return;
        mc_ = dobj_->RemoveEntry(index_);
        owned_ = true;
    }
    DerivedObject* dobj_;
    std::uint64_t serial_;
    int index_;
    ModContext* mc_;
    bool inserted_;
    bool owned_;
};

void DerivedObject::AddModifier(Modifier* mod, ModContext* mc, int index) {
    if (!mod) {
        delete mc;
        return;
    }
    index = std::clamp(index, 0, NumModifiers());
    if (!mc) mc = new ModContext();
    WithAfterUndoRedo(
        this,
        [&] {
            InsertEntry(index, mc);
            if (theHold.Holding()) theHold.Put(new StackRestore(this, index, mc, true));
            ReplaceReference(index + 1, mod);
        },
        [this] { SendStackChanged(); }, L"Add Modifier");
}

void DerivedObject::DeleteModifier(int index) {
    if (!InStack(index)) return;
    WithAfterUndoRedo(
        this,
        [&] {
            ReplaceReference(index + 1, nullptr);
            ModContext* mc = RemoveEntry(index);
            if (theHold.Holding())
                theHold.Put(new StackRestore(this, index, mc, false));
            else
                delete mc;
        },
        [this] { SendStackChanged(); }, L"Delete Modifier");
}

} // namespace
} // namespace host

IDerivedObject* CreateDerivedObject(Object* obj) {
    auto* dobj = new host::DerivedObject(false);
    if (obj) dobj->ReferenceObject(obj);
    return dobj;
}

IDerivedObject* CreateWSDerivedObject(Object* obj) {
    auto* dobj = new host::DerivedObject(true);
    if (obj) dobj->ReferenceObject(obj);
    return dobj;
}
