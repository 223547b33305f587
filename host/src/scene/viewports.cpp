// The four viewports: which camera or light node each looks through, kept as references of one
// scene-wide holder so that a deleted node leaves its view, and the active viewport.

#include "sdk/viewports.h"

#include <array>

#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/reference.h"

namespace host {
namespace {

// References 0..3: the camera of each viewport; 4..7: its light.
class ViewportViews final : public ReferenceMaker {
public:
    int NumRefs() override { return 2 * kViewportCount; }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
    }
    INode* Node(int i) { return nodes_[static_cast<std::size_t>(i)]; }
    // Views change without undo, as in the host.
    void Set(int i, INode* node) { RestoreReference(this, i, node); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs())
            nodes_[static_cast<std::size_t>(i)] = target && target->SuperClassID() == SCLASS_NODE
                                                      ? static_cast<INode*>(target)
                                                      : nullptr;
    }

private:
    std::array<INode*, 2 * kViewportCount> nodes_{};
};

ViewportViews& Views() {
    static auto* views = new ViewportViews;
    return *views;
}

class Viewport final : public ViewExp {
public:
    explicit Viewport(int index) : index_(index) {}
    Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3*, DWORD) override {
        out = in;
        return Point3(static_cast<float>(in.x), static_cast<float>(in.y), 0.0f);
    }
    INode* GetViewCamera() override { return Views().Node(index_); }
    void SetViewCamera(INode* camera) override {
        Views().Set(index_, camera);
        if (camera) Views().Set(kViewportCount + index_, nullptr);
    }
    INode* GetViewSpot() override { return Views().Node(kViewportCount + index_); }
    void SetViewSpot(INode* light) override {
        Views().Set(kViewportCount + index_, light);
        if (light) Views().Set(index_, nullptr);
    }

private:
    int index_;
};

int activeViewport = 3;

} // namespace

int GetActiveViewport() {
    return activeViewport;
}

bool SetActiveViewport(int i) {
    if (i < 0 || i >= kViewportCount) return false;
    activeViewport = i;
    return true;
}

void ClearViewportViews() {
    for (int i = 0; i < 2 * kViewportCount; ++i)
        Views().Set(i, nullptr);
}

} // namespace host

ViewExp* Interface7::getViewExp(int i) {
    static host::Viewport viewports[host::kViewportCount] = {host::Viewport(0), host::Viewport(1),
                                                             host::Viewport(2), host::Viewport(3)};
    return i >= 0 && i < host::kViewportCount ? &viewports[i] : nullptr;
}
