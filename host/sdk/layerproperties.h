#pragma once
// The layer-properties interface of a layer (LAYERPROPERTIES_INTERFACE): what the layer's own
// property dialog shows, its nodes among it.

#include "sdk/fp.h"
#include "sdk/layer.h"
#include "sdk/tab.h"

enum : FunctionID {
    LAYERPROPERTIES_GET_NAME = 0,  // -> string
    LAYERPROPERTIES_GET_NODES = 1, // -> node table (by value): the layer's scene nodes
};

class ILayerProperties : public FPMixinInterface {
public:
    // The layer's scene nodes as ILayer::GetNodes lists them (the list is replaced).
    virtual void Nodes(Tab<INode*>& nodes) = 0;
    virtual const wchar_t* GetName() = 0;
    virtual ILayer* GetLayer() = 0;
};
