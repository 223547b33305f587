// Controllers that the plug-in's classifier and sub-animatable walk single out by class: two
// float controllers and a transform controller that hold layers of sub-controllers (their
// references), a float controller with a parameter block whose parameter 7 is a table of
// strings, and a float controller counted specially in paths.

#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "src/classes/builtin_class.h"
#include "src/classes/slot_restore.h"
#include "src/controllers/keyed_control.h"
#include "src/controllers/layer_control.h"

namespace host {
namespace {

// Class IDs for the descriptors below. LayerControl takes its ID and superclass at construction,
// so one type serves all three layer IDs.
constexpr Class_ID kFloatLayersA(0x40585238, 0x2503240d);
constexpr Class_ID kFloatLayersB(0x72ed43dc, 0x3ec96a0a);
constexpr Class_ID kTransformLayers(0x18d026a1, 0x347d1cf3);
constexpr Class_ID kFloatPathCount(0x507514e5, 0x30b07fad);
constexpr Class_ID kFloatBlockTable(0x094e2d9c, 0x02c702b5);

// Sub-controllers as references 0..n-1 and sub-animatables 0..n-1; assigning to sub n
// appends a layer. A float's value is the sum of its layers'; a transform's is its layers'
// local transforms multiplied in order.
class LayerControl : public Control {
public:
    LayerControl(SClass_ID sc, Class_ID id) : sc_(sc), id_(id) {}
    Class_ID ClassID() override { return id_; }
    SClass_ID SuperClassID() override { return sc_; }
    BOOL IsLeaf() override { return FALSE; }

    // For a transform, every non-null layer in turn gets the same matrix with CTRL_RELATIVE. The
    // result builds on the identity when absolute and on the caller's matrix when relative.
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        if (sc_ == SCLASS_CTRL_MATRIX3) {
            auto* m = static_cast<Matrix3*>(val);
            if (method == CTRL_ABSOLUTE) m->IdentityMatrix();
            for (Control* c : layers_)
                if (c) c->GetValue(t, m, valid, CTRL_RELATIVE);
            return;
        }
        // Relative adds onto the caller's value, and a null layer adds 0. For example, val 2 with
        // layers giving 1 and 3 yields 6 relative and 4 absolute.
        float sum = method == CTRL_RELATIVE ? *static_cast<float*>(val) : 0.0f;
        for (Control* c : layers_) {
            float v = 0.0f;
            if (c) c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
            sum += v;
        }
        *static_cast<float*>(val) = sum;
    }
    // Writes into the first layer.
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        // With no layers, or a null first layer, setting does nothing.
        if (!layers_.empty() && layers_[0]) layers_[0]->SetValue(t, val, commit, method);
    }

    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    WStr SubAnimName(int i, bool) override { return i >= 0 && i < NumRefs() ? L"L" : L""; }
    // Sub-animatable i is reference i. A sub number at or past the layer count maps to -1.
    int SubNumToRefNum(int subNum) override { return subNum < NumRefs() ? subNum : -1; }
    // subNum equal to NumRefs is allowed, because assigning one past the last layer appends.
    BOOL CanAssignController(int subNum) override { return subNum >= 0 && subNum <= NumRefs(); }
    BOOL AssignController(Animatable* control, int subNum) override {
        auto* c = dynamic_cast<Control*>(control);
        // The layer must share the list's superclass, so a float list takes only float controllers
        // and the transform list only transform ones.
        if (!c || c->SuperClassID() != sc_ || !CanAssignController(subNum)) return FALSE;
        if (subNum == NumRefs())
            InsertRecorded(this, subNum, c);
        else
            ReplaceReference(subNum, c);
        // Dependents are told the sub-animatable structure changed after both an append and a
        // replacement.
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    int NumRefs() override { return static_cast<int>(layers_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? layers_[static_cast<std::size_t>(i)] : nullptr;
    }
    // InsertSlot and EraseSlot only resize the slot vector and ignore out-of-range indices.
    // SetReference fills a slot only after it exists.
    void InsertSlot(int i) {
        if (i >= 0 && i <= NumRefs()) layers_.insert(layers_.begin() + i, nullptr);
    }
    void EraseSlot(int i) {
        if (i >= 0 && i < NumRefs()) layers_.erase(layers_.begin() + i);
    }

    // The copy is entered in remap before its layers are cloned.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LayerControl(sc_, id_);
        remap.AddEntry(this, copy);
        for (int i = 0; i < NumRefs(); ++i) {
            // The slot is inserted before ReplaceReference, because SetReference drops any index
            // at or past NumRefs. Without the slot, the cloned layer would be lost.
            copy->InsertSlot(i);
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        }
        BaseClone(this, copy, remap);
        return copy;
    }

    // Only the layer count is written in this chunk, not the layers themselves.
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        const int n = NumRefs();
        isave->BeginChunk(kCountChunk);
        isave->Write(&n, sizeof(n), &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            int n = 0;
            ULONG read = 0;
            // A count that fails to read or lies outside 0..kMaxLayers makes the load fail.
            if (iload->CurChunkID() == kCountChunk &&
                (iload->Read(&n, sizeof(n), &read) != IO_OK || n < 0 || n > kMaxLayers))
                return IO_ERROR;
            // Slots start null, so references restored afterwards have slots to land in through
            // SetReference.
            layers_.assign(static_cast<std::size_t>(n), nullptr);
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        // A target that is not a Control is stored as null.
        if (i >= 0 && i < NumRefs())
            layers_[static_cast<std::size_t>(i)] = dynamic_cast<Control*>(target);
    }

private:
    static constexpr USHORT kCountChunk = 0x0001;
    static constexpr int kMaxLayers = 1 << 16;
    SClass_ID sc_;
    Class_ID id_;
    std::vector<Control*> layers_;
};

// A keyed float controller of its own class (leaf, copies animation).
class ClassedFloatControl : public KeyedControl<float> {
public:
    explicit ClassedFloatControl(Class_ID id) : id_(id) {}
    Class_ID ClassID() override { return id_; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_FLOAT; }

protected:
    // KeyedControl gets an empty instance of the same class ID from here.
    KeyedControl<float>* MakeEmpty() override { return new ClassedFloatControl(id_); }

private:
    Class_ID id_;
};

// A keyed float controller with parameter block 0 as reference 0; the block's parameter 7 is
// a table of strings whose last item may be null.
class BlockTableFloatControl : public KeyedControl<float> {
public:
    Class_ID ClassID() override { return kFloatBlockTable; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_FLOAT; }

    // One reference, one sub-animatable and one parameter block are each the same block pointer,
    // and its block ID is 0.
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? L"Parameters" : L""; }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override { return id == 0 ? pblock_ : nullptr; }

    RefTargetHandle Clone(RemapDir& remap) override {
        // The cast holds because MakeEmpty returns this type. The base Clone supplies the keyed
        // copy, and the block is then cloned into the copy's reference 0.
        auto* copy = static_cast<BlockTableFloatControl*>(KeyedControl<float>::Clone(remap));
        copy->ReplaceReference(0, remap.CloneRef(pblock_));
        return copy;
    }

protected:
    KeyedControl<float>* MakeEmpty() override { return new BlockTableFloatControl; }
    void SetReference(int i, RefTargetHandle target) override {
        // A target that is not a parameter block leaves the pointer null.
        if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(target);
    }

private:
    IParamBlock2* pblock_ = nullptr;
};

// A layer list starts with no layers whether or not it is being loaded, so these factories ignore
// the flag.
BuiltinClassDesc theFloatLayersA(
    L"Float_Layer_Stack", SCLASS_CTRL_FLOAT, kFloatLayersA,
    [](BOOL) -> void* {
        return static_cast<Animatable*>(new LayerControl(SCLASS_CTRL_FLOAT, kFloatLayersA));
    },
    L"Controllers", 0);
BuiltinClassDesc theFloatLayersB(
    L"Float_Layer_List", SCLASS_CTRL_FLOAT, kFloatLayersB,
    [](BOOL) -> void* {
        return static_cast<Animatable*>(new LayerControl(SCLASS_CTRL_FLOAT, kFloatLayersB));
    },
    L"Controllers", 0);
BuiltinClassDesc theTransformLayers(
    L"Transform_Layers", SCLASS_CTRL_MATRIX3, kTransformLayers,
    [](BOOL) -> void* {
        return static_cast<Animatable*>(new LayerControl(SCLASS_CTRL_MATRIX3, kTransformLayers));
    },
    L"Controllers", 0);
BuiltinClassDesc theFloatPathCount(
    L"Float_Path_Count", SCLASS_CTRL_FLOAT, kFloatPathCount,
    [](BOOL) -> void* {
        return static_cast<Animatable*>(new ClassedFloatControl(kFloatPathCount));
    },
    L"Controllers", 0);
BuiltinClassDesc theFloatBlockTable(
    L"Float_Block_Table", SCLASS_CTRL_FLOAT, kFloatBlockTable,
    [](BOOL loading) -> void* {
        auto* c = new BlockTableFloatControl;
        // Only a newly created controller, not one being loaded, has its parameter block made
        // here.
        if (!loading) MakeAutoParamBlocks(&theFloatBlockTable, c);
        return static_cast<Animatable*>(c);
    },
    L"Controllers", 0);

// Block 0, which GetParamBlockByID(0) matches, is auto-constructed for theFloatBlockTable and
// holds one parameter, ID 7, as a string table.
ParamBlockDesc2 theFloatBlockTableParams(0, L"parameters", 0, &theFloatBlockTable, P_AUTO_CONSTRUCT,
                                         0,
                                         {
                                             ParamDef(7, L"items", TYPE_STRING_TAB),
                                         });

} // namespace

// Returns a transform layer list with no layers.
Control* NewTransformLayers() {
    return new LayerControl(SCLASS_CTRL_MATRIX3, kTransformLayers);
}

bool InsertControllerLayer(Control* layers, int index, Control* layer) {
    auto* list = dynamic_cast<LayerControl*>(layers);
    // Fails on a controller that is not a layer list, a null layer, or an index outside
    // 0..NumRefs, where NumRefs itself appends.
    if (!list || !layer || index < 0 || index > list->NumRefs()) return false;
    InsertRecorded(list, index, layer);
    list->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return true;
}

bool EraseControllerLayer(Control* layers, int index) {
    auto* list = dynamic_cast<LayerControl*>(layers);
    if (!list || index < 0 || index >= list->NumRefs()) return false;
    // The serial is read before erasing, and IsLive checks it afterwards, so dependents are
    // notified only if the list still exists after the erase. The call returns true either way.
    const std::uint64_t serial = list->HostSerial();
    EraseRecorded(list, index);
    if (IsLive(list, serial))
        list->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return true;
}

} // namespace host
