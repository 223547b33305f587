// The layer-properties interface that every layer answers.

#include "sdk/layerproperties.h"

#include <map>
#include <memory>

namespace host {
namespace {

FPInterfaceDesc& Desc() {
    static auto* desc =
        new FPInterfaceDesc(LAYERPROPERTIES_INTERFACE, L"LayerProperties", 0, nullptr, FP_MIXIN,
                            {{LAYERPROPERTIES_GET_NAME, L"GetName", TYPE_STRING},
                             {LAYERPROPERTIES_GET_NODES, L"GetNodes", TYPE_INODE_TAB_BV}});
    return *desc;
}

class LayerProperties final : public ILayerProperties {
public:
    explicit LayerProperties(ILayer* layer) : layer_(layer) {}
    void Nodes(Tab<INode*>& nodes) override {
        INodeTab list;
        layer_->GetNodes(list);
        nodes = list;
    }
    const wchar_t* GetName() override { return layer_->GetName().data(); }
    ILayer* GetLayer() override { return layer_; }
    FPInterfaceDesc* GetDesc() override { return &Desc(); }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override {
        switch (fid) {
        case LAYERPROPERTIES_GET_NAME:
            result = FPValue::String(GetName());
            return FPS_OK;
        case LAYERPROPERTIES_GET_NODES: {
            Tab<INode*> nodes;
            Nodes(nodes);
            result = FPValue::NodeTab(nodes, TYPE_INODE_TAB_BV);
            return FPS_OK;
        }
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

private:
    ILayer* layer_;
};

// One interface object per layer, made on first use. An entry whose layer is gone is replaced
// when a new layer takes its address; the objects are small and stay for the process.
struct Entry {
    std::uint64_t serial;
    std::unique_ptr<LayerProperties> properties;
};

LayerProperties* PropertiesOf(ILayer* layer) {
    static auto* entries = new std::map<ILayer*, Entry>();
    Entry& e = (*entries)[layer];
    if (!e.properties || e.serial != layer->HostSerial()) {
        e.serial = layer->HostSerial();
        e.properties = std::make_unique<LayerProperties>(layer);
    }
    return e.properties.get();
}

} // namespace
} // namespace host

BaseInterface* ILayer::GetInterface(Interface_ID id) {
    if (id == LAYERPROPERTIES_INTERFACE) return host::PropertiesOf(this);
    return ReferenceTarget::GetInterface(id);
}
