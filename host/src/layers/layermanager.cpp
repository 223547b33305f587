// The scene's layer manager: it holds every layer of the scene by reference (so it is a direct
// dependent of each), the default layer "0" first.

#include <vector>

#include "sdk/hold.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/layers/layersinternal.h"
#include "src/layers/scenelayer.h"

namespace host {
namespace {

class SceneLayerManager final : public ILayerManager {
public:
    SceneLayerManager() {
        SetAFlag(A_LOCK_TARGET);
        Append(new SceneLayer(WStr(L"0")));
    }

    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    Class_ID ClassID() override { return Class_ID(0x4a11a003, 0); }
    void GetClassName(WStr& s, bool localized = true) const override { s = WStr(L"LayerManager"); }
    int NumRefs() override { return static_cast<int>(slots_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? slots_[static_cast<std::size_t>(i)] : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

    // Layers are the non-null slots: a deleted layer leaves its slot null so that undo can
    // put it back where it was.
    int GetLayerCount() override {
        int n = 0;
        for (ILayer* l : slots_)
            if (l) ++n;
        return n;
    }
    ILayer* GetLayer(int i) override {
        if (i < 0) return nullptr;
        for (ILayer* l : slots_)
            if (l && i-- == 0) return l;
        return nullptr;
    }
    ILayer* GetLayer(const WStr& name) override {
        for (ILayer* l : slots_)
            if (l && l->GetName() == name) return l;
        return nullptr;
    }

    ILayer* CreateLayer(const WStr& name) override {
        WStr unique = name.isNull() ? WStr(L"Layer") : name;
        if (name.isNull() || GetLayer(unique)) {
            WStr candidate;
            for (int i = 1;; ++i) {
                candidate.printf(L"%s%03d", unique.data(), i);
                if (!GetLayer(candidate)) break;
            }
            unique = candidate;
        }
        auto* layer = new SceneLayer(unique);
        Append(layer);
        return layer;
    }

    bool AddLayer(ILayer* layer) override {
        if (!layer || GetLayer(layer->GetName())) return false;
        for (ILayer* l : slots_)
            if (l == layer) return false;
        Append(layer);
        return true;
    }

    bool DeleteLayer(const WStr& name) override {
        ILayer* layer = GetLayer(name);
        if (!layer || layer == GetLayer(0)) return false;
        if (layer->HasNodes() || layer->GetNumOfChildLayers() > 0) return false;
        BroadcastNotification(NOTIFY_LAYER_DELETED, layer);
        // A handler may have changed the layer meanwhile.
        if (GetLayer(name) != layer || layer->HasNodes() || layer->GetNumOfChildLayers() > 0)
            return false;
        layer->DeleteMe();
        return true;
    }

    ILayer* GetCurrentLayer() override { return current_ ? current_ : GetLayer(0); }
    bool SetCurrentLayer(const WStr& name) override {
        ILayer* layer = GetLayer(name);
        if (!layer) return false;
        current_ = layer;
        return true;
    }

    bool GetDuplicateLayerWithoutSameHierarchyOnMerge() override { return duplicateOnMerge_; }
    void SetDuplicateLayerWithoutSameHierarchyOnMerge(bool on) override { duplicateOnMerge_ = on; }

    void Clear() {
        ILayer* zero = GetLayer(0);
        for (std::size_t i = 1; i < slots_.size(); ++i)
            if (ILayer* l = slots_[i]) l->DeleteMe();
        slots_.resize(1);
        current_ = nullptr;
        zero->ReplaceReference(0, nullptr, FALSE);
        zero->Hide(false);
        zero->Freeze(false);
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i < 0 || i >= NumRefs()) return;
        ILayer*& slot = slots_[static_cast<std::size_t>(i)];
        // A current layer that leaves the manager hands over to the default layer.
        if (slot == current_ && slot != target) current_ = nullptr;
        slot = dynamic_cast<ILayer*>(target);
    }

private:
    void Append(ILayer* layer) {
        slots_.push_back(nullptr);
        RestoreReference(this, NumRefs() - 1, layer);
    }

    std::vector<ILayer*> slots_;
    ILayer* current_ = nullptr; // null: the default layer
    bool duplicateOnMerge_ = false;
};

SceneLayerManager& TheLayerManager() {
    static SceneLayerManager* manager = new SceneLayerManager();
    return *manager;
}

} // namespace

ILayerManager& SceneLayers() {
    return TheLayerManager();
}

void ClearSceneLayers() {
    TheLayerManager().Clear();
}

} // namespace host
