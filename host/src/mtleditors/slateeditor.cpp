// The node-based material editor's model: views of nodes that show items, reached through
// function publishing.

#include "sdk/slateeditor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "sdk/mtl.h"
#include "sdk/point.h"

namespace host {
namespace {

// Views and nodes that were deleted stay allocated for the process: interface pointers that a
// caller still holds then fail cleanly instead of reaching freed memory.
class Dead {
public:
    bool IsDead() const { return dead_; }
    void Kill() { dead_ = true; }

private:
    bool dead_ = false;
};

FPInterfaceDesc& NodeDesc() {
    static auto* desc = new FPInterfaceDesc(
        SME_NODE_INTERFACE, L"SMENode", 0, nullptr, FP_MIXIN,
        {{SME_NODE_GET_NAME, L"GetName", TYPE_STRING},
         {SME_NODE_GET_POSITION, L"GetPosition", TYPE_POINT2_BV},
         {SME_NODE_SET_POSITION, L"SetPosition", TYPE_VOID, {{L"pos", TYPE_POINT2_BV}}},
         {SME_NODE_IS_SELECTED, L"IsSelected", TYPE_BOOL},
         {SME_NODE_SET_SELECTED, L"SetSelected", TYPE_VOID, {{L"on", TYPE_BOOL}}},
         {SME_NODE_GET_REFERENCE, L"GetReference", TYPE_REFTARG}});
    return *desc;
}

FPInterfaceDesc& ViewDesc() {
    static auto* desc = new FPInterfaceDesc(
        SME_VIEW_INTERFACE, L"SMEView", 0, nullptr, FP_MIXIN,
        {{SME_VIEW_GET_NAME, L"GetName", TYPE_STRING},
         {SME_VIEW_SELECT_ALL, L"SelectAll", TYPE_VOID},
         {SME_VIEW_GET_NUM_NODES, L"GetNumNodes", TYPE_INT},
         {SME_VIEW_GET_NODE, L"GetNode", TYPE_INTERFACE, {{L"index", TYPE_INDEX}}},
         {SME_VIEW_GET_NODE_BY_REF, L"GetNodeByRef", TYPE_INTERFACE, {{L"ref", TYPE_REFTARG}}},
         {SME_VIEW_CREATE_NODE,
          L"CreateNode",
          TYPE_INTERFACE,
          {{L"ref", TYPE_REFTARG}, {L"pos", TYPE_POINT2_BV}}},
         {SME_VIEW_DELETE_SELECTION, L"DeleteSelection", TYPE_VOID},
         {SME_VIEW_SELECT_NONE, L"SelectNone", TYPE_VOID}});
    return *desc;
}

WStr ItemName(ReferenceTarget* item) {
    if (!item) return WStr(L"");
    const SClass_ID s = item->SuperClassID();
    if (s == SCLASS_MATERIAL || s == SCLASS_TEXMAP) return static_cast<MtlBase*>(item)->GetName();
    WStr name;
    item->GetClassName(name);
    return name;
}

class SmeNode final : public FPMixinInterface, public Dead {
public:
    SmeNode(ReferenceTarget* item, Point2 pos)
        : item_(item), serial_(item ? item->HostSerial() : 0), pos_(pos) {}

    ReferenceTarget* Item() const { return item_ && IsLive(item_, serial_) ? item_ : nullptr; }
    bool selected = false;

    FPInterfaceDesc* GetDesc() override { return &NodeDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        if (IsDead()) return FPS_FAIL;
        switch (fid) {
        case SME_NODE_GET_NAME:
            result = FPValue::String(ItemName(Item()).data());
            return FPS_OK;
        case SME_NODE_GET_POSITION:
            result = FPValue::Copy(TYPE_POINT2_BV, pos_);
            return FPS_OK;
        case SME_NODE_SET_POSITION:
            if (!(*p)[0].p2) return FPS_FAIL;
            pos_ = *(*p)[0].p2;
            return FPS_OK;
        case SME_NODE_IS_SELECTED:
            result = FPValue::Bool(selected ? TRUE : FALSE);
            return FPS_OK;
        case SME_NODE_SET_SELECTED:
            selected = (*p)[0].i != 0;
            return FPS_OK;
        case SME_NODE_GET_REFERENCE:
            result = Item() ? FPValue::RefTarg(Item()) : FPValue::Null(TYPE_REFTARG);
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

private:
    ReferenceTarget* item_;
    std::uint64_t serial_;
    Point2 pos_;
};

std::vector<std::unique_ptr<FPInterface>>& Graveyard() {
    static auto* graveyard = new std::vector<std::unique_ptr<FPInterface>>();
    return *graveyard;
}

class SmeView final : public FPMixinInterface, public Dead {
public:
    explicit SmeView(WStr name) : name_(std::move(name)) {}

    const WStr& Name() const { return name_; }

    // Moves the view's nodes to the graveyard (the view goes away).
    void Bury() {
        for (auto& n : nodes_) {
            n->Kill();
            Graveyard().push_back(std::move(n));
        }
        nodes_.clear();
        Kill();
    }

    FPInterfaceDesc* GetDesc() override { return &ViewDesc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        if (IsDead()) return FPS_FAIL;
        switch (fid) {
        case SME_VIEW_GET_NAME:
            result = FPValue::String(name_.data());
            return FPS_OK;
        case SME_VIEW_SELECT_ALL:
        case SME_VIEW_SELECT_NONE:
            for (auto& n : nodes_)
                n->selected = fid == SME_VIEW_SELECT_ALL;
            return FPS_OK;
        case SME_VIEW_GET_NUM_NODES:
            result = FPValue::Int(static_cast<int>(nodes_.size()));
            return FPS_OK;
        case SME_VIEW_GET_NODE: {
            const int i = (*p)[0].i;
            const bool valid = i >= 0 && i < static_cast<int>(nodes_.size());
            result = valid ? FPValue::Interface(nodes_[static_cast<std::size_t>(i)].get())
                           : FPValue::Null(TYPE_INTERFACE);
            return FPS_OK;
        }
        case SME_VIEW_GET_NODE_BY_REF: {
            ReferenceTarget* item = (*p)[0].r;
            auto it = std::find_if(nodes_.begin(), nodes_.end(),
                                   [&](const auto& n) { return item && n->Item() == item; });
            result =
                it == nodes_.end() ? FPValue::Null(TYPE_INTERFACE) : FPValue::Interface(it->get());
            return FPS_OK;
        }
        case SME_VIEW_CREATE_NODE: {
            ReferenceTarget* item = (*p)[0].r;
            const Point2* pos = (*p)[1].p2;
            if (!item) {
                result = FPValue::Null(TYPE_INTERFACE);
                return FPS_OK;
            }
            nodes_.push_back(std::make_unique<SmeNode>(item, pos ? *pos : Point2(0, 0)));
            result = FPValue::Interface(nodes_.back().get());
            return FPS_OK;
        }
        case SME_VIEW_DELETE_SELECTION:
            for (auto it = nodes_.begin(); it != nodes_.end();) {
                if (!(*it)->selected) {
                    ++it;
                    continue;
                }
                (*it)->Kill();
                Graveyard().push_back(std::move(*it));
                it = nodes_.erase(it);
            }
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

private:
    WStr name_;
    std::vector<std::unique_ptr<SmeNode>> nodes_;
};

class SlateEditor final : public FPInterfaceDesc {
public:
    SlateEditor()
        : FPInterfaceDesc(
              SME_INTERFACE, L"sme", 0, nullptr, FP_CORE,
              {{SME_OPEN, L"Open", TYPE_VOID},
               {SME_CLOSE, L"Close", TYPE_VOID},
               {SME_IS_OPEN, L"IsOpen", TYPE_BOOL},
               {SME_GET_NUM_VIEWS, L"GetNumViews", TYPE_INT},
               {SME_CREATE_VIEW, L"CreateView", TYPE_INDEX, {{L"name", TYPE_STRING}}},
               {SME_DELETE_VIEW, L"DeleteView", TYPE_VOID, {{L"index", TYPE_INDEX}}},
               {SME_GET_VIEW, L"GetView", TYPE_INTERFACE, {{L"index", TYPE_INDEX}}},
               {SME_GET_VIEW_BY_NAME, L"GetViewByName", TYPE_INDEX, {{L"name", TYPE_STRING}}}}) {}

    void Reset() {
        for (auto& v : views_) {
            v->Bury();
            Graveyard().push_back(std::move(v));
        }
        views_.clear();
        open_ = false;
    }

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
        case SME_OPEN:
        case SME_CLOSE:
            open_ = fid == SME_OPEN;
            return FPS_OK;
        case SME_IS_OPEN:
            result = FPValue::Bool(open_ ? TRUE : FALSE);
            return FPS_OK;
        case SME_GET_NUM_VIEWS:
            result = FPValue::Int(static_cast<int>(views_.size()));
            return FPS_OK;
        case SME_CREATE_VIEW: {
            const wchar_t* name = (*p)[0].s;
            views_.push_back(std::make_unique<SmeView>(WStr(name ? name : L"")));
            result = FPValue::Index(static_cast<int>(views_.size()) - 1);
            return FPS_OK;
        }
        case SME_DELETE_VIEW: {
            const int i = (*p)[0].i;
            if (i < 0 || i >= static_cast<int>(views_.size())) return FPS_OK;
            auto it = views_.begin() + i;
            (*it)->Bury();
            Graveyard().push_back(std::move(*it));
            views_.erase(it);
            return FPS_OK;
        }
        case SME_GET_VIEW: {
            const int i = (*p)[0].i;
            const bool valid = i >= 0 && i < static_cast<int>(views_.size());
            result = valid ? FPValue::Interface(views_[static_cast<std::size_t>(i)].get())
                           : FPValue::Null(TYPE_INTERFACE);
            return FPS_OK;
        }
        case SME_GET_VIEW_BY_NAME: {
            const wchar_t* name = (*p)[0].s;
            int found = -1;
            for (std::size_t i = 0; i < views_.size() && found < 0; ++i)
                if (name && views_[i]->Name() == WStr(name)) found = static_cast<int>(i);
            result = FPValue::Index(found);
            return FPS_OK;
        }
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

private:
    std::vector<std::unique_ptr<SmeView>> views_;
    bool open_ = false;
};

SlateEditor*& TheEditor() {
    static SlateEditor* editor = nullptr;
    return editor;
}

} // namespace

FPInterface* InstallNodeMaterialEditor() {
    if (!TheEditor()) TheEditor() = new SlateEditor();
    return TheEditor();
}

namespace test {
void ResetNodeMaterialEditor() {
    if (TheEditor()) TheEditor()->Reset();
}
} // namespace test

} // namespace host
