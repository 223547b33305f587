#pragma once
// The stand-in's layer class.

#include "sdk/layer.h"

namespace host {

class SceneLayer final : public ILayer {
public:
    explicit SceneLayer(const WStr& name);

    void GetClassName(WStr& s, bool localized = true) const override { s = WStr(L"Layer"); }
    BOOL CanCopyAnim() override { return FALSE; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? parent_ : nullptr; }
    // The name and the hidden and frozen switches; the parent is reference 0.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    const WStr& GetName() override { return name_; }
    bool SetName(const WStr& name) override;
    ILayer* GetParentLayer() override { return parent_; }
    bool SetParentLayer(ILayer* parent) override;
    int GetNumOfChildLayers() override;
    ILayer* GetChildLayer(int i) override;
    bool AddToLayer(INode* node) override;
    void GetNodes(INodeTab& nodes) override;
    bool HasNodes() override;
    ULONG GetHandle() override { return handle_; }
    bool IsHidden() override { return hidden_; }
    void Hide(bool on) override;
    bool IsFrozen() override { return frozen_; }
    void Freeze(bool on) override;

    // Sets the name without checks, message or undo (the scene reader, scene clearing).
    void SetNameRaw(const WStr& name) { name_ = name; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) parent_ = dynamic_cast<ILayer*>(target);
    }

private:
    void ApplyName(const WStr& name);

    WStr name_;
    ILayer* parent_ = nullptr;
    ULONG handle_;
    bool hidden_ = false;
    bool frozen_ = false;
};

} // namespace host
