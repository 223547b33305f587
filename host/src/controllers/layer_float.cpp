// Layer_Float: a float controller of the stand-in's own class that answers ILayerControl. Its
// value is the sum of the values of its unmuted layers; a value set goes to the first unlocked
// layer (nothing without one). A leaf that refuses to copy animation; it holds no references.

#include <string>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/layercontrol.h"
#include "src/classes/answer_tweaks.h"
#include "src/classes/builtin_class.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

// One layer's state. The value is a plain float with no keys, so GetValue returns the same sum at
// every time; mute leaves the layer out of that sum, and locked keeps SetValue from writing to it.
struct Layer {
    std::wstring name;
    bool mute = false;
    bool locked = false;
    float value = 0.0f;
};

// Declared ahead because GetDesc needs the descriptor, which is defined after the class it
// describes.
FPInterfaceDesc* LayerDesc();

class LayerFloat : public TweakableAnswers<Control>, public ILayerControl {
public:
    LayerFloat() : TweakableAnswers(TRUE, FALSE) {}

    Class_ID ClassID() override { return LAYER_FLOAT_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_FLOAT; }
    void GetClassName(WStr& s, bool) const override { s = L"Layer_Float"; }
    using Control::GetInterface;
    // For LAYER_CONTROL_INTERFACE this returns the ILayerControl base, cast so the pointer is
    // adjusted to that base. Any other id goes to Control.
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == LAYER_CONTROL_INTERFACE ? static_cast<ILayerControl*>(this)
                                             : Control::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return LayerDesc(); }

    // ---- ILayerControl
    int GetLayerCount() override { return static_cast<int>(layers_.size()); }
    // The new layer is appended at the end, unmuted, unlocked and with value 0. It goes through
    // Change, so undo restores the whole previous vector.
    void AddLayer(const WStr& name) override {
        auto next = layers_;
        next.push_back(Layer{name.data(), false, false, 0.0f});
        Change(std::move(next), REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    // Layers after index shift down by one. An out-of-range index returns FALSE before any undo
    // record is made.
    BOOL DeleteLayer(int index) override {
        if (!Valid(index)) return FALSE;
        auto next = layers_;
        next.erase(next.begin() + index);
        Change(std::move(next), REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }
    // An out-of-range index gives an empty name rather than a failure.
    WStr GetLayerName(int index) override { return Valid(index) ? WStr(At(index).name) : WStr(); }
    BOOL SetLayerName(int index, const WStr& name) override {
        if (!Valid(index)) return FALSE;
        auto next = layers_;
        next[static_cast<std::size_t>(index)].name = name.data();
        Change(std::move(next), REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }
    // An invalid index reads as not muted; the same holds for GetLayerLocked.
    bool GetLayerMute(int index) override { return Valid(index) && At(index).mute; }
    BOOL SetLayerMute(int index, bool mute) override {
        if (!Valid(index)) return FALSE;
        auto next = layers_;
        next[static_cast<std::size_t>(index)].mute = mute;
        // Muting sends REFMSG_CHANGE only, because it changes the sum. Renaming and locking send a
        // structure change instead.
        Change(std::move(next), REFMSG_CHANGE);
        return TRUE;
    }
    bool GetLayerLocked(int index) override { return Valid(index) && At(index).locked; }
    BOOL SetLayerLocked(int index, bool locked) override {
        if (!Valid(index)) return FALSE;
        auto next = layers_;
        next[static_cast<std::size_t>(index)].locked = locked;
        Change(std::move(next), REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    // Maps each function id to the matching method. The argument count must match exactly before
    // any parameter is read. An index out of range still returns FPS_OK, with a false or empty
    // result: setLayerMute(3, true) on two layers gives Bool(FALSE).
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        const int argc = p ? p->Count() : 0;
        // The lambda reads (*p)[0] only when called, and every call follows a count check, so a
        // null p is never dereferenced.
        auto index = [&] { return (*p)[0].i; };
        switch (fid) {
        case kGetLayerCount:
            result = FPValue::Int(GetLayerCount());
            return FPS_OK;
        case kAddLayer:
            if (argc != 1) return FPS_FAIL;
            AddLayer(WStr((*p)[0].s ? (*p)[0].s : L""));
            return FPS_OK;
        case kDeleteLayer:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Bool(DeleteLayer(index()));
            return FPS_OK;
        case kGetLayerName:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::String(GetLayerName(index()).data());
            return FPS_OK;
        case kSetLayerName:
            if (argc != 2) return FPS_FAIL;
            result = FPValue::Bool(SetLayerName(index(), WStr((*p)[1].s ? (*p)[1].s : L"")));
            return FPS_OK;
        case kGetLayerMute:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Bool(GetLayerMute(index()));
            return FPS_OK;
        case kSetLayerMute:
            if (argc != 2) return FPS_FAIL;
            result = FPValue::Bool(SetLayerMute(index(), (*p)[1].b != 0));
            return FPS_OK;
        case kGetLayerLocked:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Bool(GetLayerLocked(index()));
            return FPS_OK;
        case kSetLayerLocked:
            if (argc != 2) return FPS_FAIL;
            result = FPValue::Bool(SetLayerLocked(index(), (*p)[1].b != 0));
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

    // ---- Control
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
        // A relative read adds onto the incoming value. Example: layers 2 (muted), 3 and 1.5, read
        // relative with 10 in val, give 10 + 3 + 1.5 = 14.5. The interval is left as passed, since
        // the sum does not depend on time.
        float sum = method == CTRL_RELATIVE ? *static_cast<float*>(val) : 0.0f;
        for (const Layer& l : layers_)
            if (!l.mute) sum += l.value;
        *static_cast<float*>(val) = sum;
    }
    // Only the first unlocked layer is written. Example: layers [locked 4, unlocked 1] and v = 2
    // give 3 relative or 2 absolute on the second layer. With every layer locked nothing changes
    // and no undo record is made.
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            if (layers_[i].locked) continue;
            auto next = layers_;
            const float v = *static_cast<const float*>(val);
            next[i].value = method == CTRL_RELATIVE ? next[i].value + v : v;
            Change(std::move(next), REFMSG_CHANGE);
            return;
        }
    }

    // The layers are copied by value; the class holds no references, so remap has nothing to map.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LayerFloat;
        CopyAnswersTo(copy);
        copy->layers_ = layers_;
        BaseClone(this, copy, remap);
        return copy;
    }

    // One chunk per layer: its switches and value, then its name.
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        for (const Layer& l : layers_) {
            isave->BeginChunk(kLayerChunk);
            // Bit 0 is mute and bit 1 is locked. A muted, locked layer is written as 3.
            const int switches = (l.mute ? 1 : 0) | (l.locked ? 2 : 0);
            isave->Write(&switches, sizeof(switches), &written);
            isave->Write(&l.value, sizeof(l.value), &written);
            isave->BeginChunk(kNameChunk);
            isave->WriteWString(l.name.c_str());
            isave->EndChunk();
            isave->EndChunk();
        }
        return IO_OK;
    }
    // Layers are read into a local vector and replace layers_ only after the whole read succeeds,
    // so a failed load leaves the controller unchanged. Chunks with other ids are closed unread.
    IOResult Load(ILoad* iload) override {
        std::vector<Layer> loaded;
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kLayerChunk) {
                // Refuses a layer chunk once kMaxLayers have been read, so the 65537th layer ends
                // the load with an error.
                if (loaded.size() >= kMaxLayers || LoadLayer(iload, loaded) != IO_OK)
                    return IO_ERROR;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        if (res != IO_END) return IO_ERROR;
        layers_ = std::move(loaded);
        return IO_OK;
    }

    // Used by the undo and redo lambdas of Change. Both messages are sent because the restored
    // vector may differ in structure or only in value.
    void Restore(const std::vector<Layer>& layers) {
        layers_ = layers;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

private:
    static constexpr USHORT kLayerChunk = 0x0001;
    static constexpr USHORT kNameChunk = 0x0002;
    // 1 << 16 = 65536 layers at most per load.
    static constexpr std::size_t kMaxLayers = 1 << 16;

    // Reads the switches and then the value, in the order Save wrote them, and then scans the
    // nested chunks for the name. A layer without a name chunk, or with a null string, gets an
    // empty name. Switch bits above 1 are ignored.
    static IOResult LoadLayer(ILoad* iload, std::vector<Layer>& loaded) {
        Layer l;
        int switches = 0;
        ULONG read = 0;
        if (iload->Read(&switches, sizeof(switches), &read) != IO_OK ||
            iload->Read(&l.value, sizeof(l.value), &read) != IO_OK)
            return IO_ERROR;
        l.mute = (switches & 1) != 0;
        l.locked = (switches & 2) != 0;
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            wchar_t* text = nullptr;
            if (iload->CurChunkID() == kNameChunk) {
                if (iload->ReadWStringChunk(text) != IO_OK) return IO_ERROR;
                l.name = text ? text : L"";
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        if (res != IO_END) return IO_ERROR;
        loaded.push_back(std::move(l));
        return IO_OK;
    }

    // Every indexed accessor and setter checks this first; negative indexes and indexes at or past
    // the count are rejected.
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(layers_.size()); }
    const Layer& At(int index) const { return layers_[static_cast<std::size_t>(index)]; }
    // The undo record captures a copy of the current layers before the assignment, and next is
    // copied into the redo lambda before being moved into layers_. Swapping these steps would
    // record the new state as the old one.
    void Change(std::vector<Layer> next, RefMessage message) {
        PutRestore(
            this, [this, before = layers_] { Restore(before); }, [this, next] { Restore(next); },
            L"Layers");
        layers_ = std::move(next);
        NotifyDependents(FOREVER, PART_ALL, message);
    }

    std::vector<Layer> layers_;
};

// Registers Layer_Float under "Controllers"; MakeFactory builds plain LayerFloat objects.
BuiltinClassDesc theLayerFloat(L"Layer_Float", SCLASS_CTRL_FLOAT, LAYER_FLOAT_CLASS_ID,
                               MakeFactory<LayerFloat>(), L"Controllers", 0);

// Describes the mixin's functions for scripting. Each function id here must match a case in
// _dispatch_fn, or calls end in FPS_NO_SUCH_FUNCTION.
class LayerControlDesc : public FPInterfaceDesc {
public:
    LayerControlDesc()
        : FPInterfaceDesc(LAYER_CONTROL_INTERFACE, L"layerControl", 0, &theLayerFloat, FP_MIXIN) {
        using I = ILayerControl;
        // One index parameter definition is shared by every indexed function.
        const FPParamDef index(L"index", TYPE_INDEX);
        AppendFunction(FPFunctionDef(I::kGetLayerCount, L"getLayerCount", TYPE_INT));
        AppendFunction(
            FPFunctionDef(I::kAddLayer, L"addLayer", TYPE_VOID, {{L"name", TYPE_STRING}}));
        AppendFunction(FPFunctionDef(I::kDeleteLayer, L"deleteLayer", TYPE_BOOL, {index}));
        AppendFunction(FPFunctionDef(I::kGetLayerName, L"getLayerName", TYPE_STRING, {index}));
        AppendFunction(FPFunctionDef(I::kSetLayerName, L"setLayerName", TYPE_BOOL,
                                     {index, {L"name", TYPE_STRING}}));
        AppendFunction(FPFunctionDef(I::kGetLayerMute, L"getLayerMute", TYPE_BOOL, {index}));
        AppendFunction(FPFunctionDef(I::kSetLayerMute, L"setLayerMute", TYPE_BOOL,
                                     {index, {L"mute", TYPE_BOOL}}));
        AppendFunction(FPFunctionDef(I::kGetLayerLocked, L"getLayerLocked", TYPE_BOOL, {index}));
        AppendFunction(FPFunctionDef(I::kSetLayerLocked, L"setLayerLocked", TYPE_BOOL,
                                     {index, {L"locked", TYPE_BOOL}}));
    }
};

LayerControlDesc theLayerControlDesc;

FPInterfaceDesc* LayerDesc() {
    return &theLayerControlDesc;
}

} // namespace
} // namespace host
