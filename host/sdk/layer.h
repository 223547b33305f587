#pragma once
// Layers and the scene's layer manager.

#include "sdk/interface.h"
#include "sdk/reference.h"

// The stand-in's superclass and class of layers.
constexpr SClass_ID SCLASS_LAYER = 0x7000;
constexpr Class_ID LAYER_CLASS_ID(0x7e9858fe, 0x1dba1df0);
// The layer-properties function-publishing interface of a layer (its nodes).
constexpr Interface_ID LAYERPROPERTIES_INTERFACE(0x202E0798, 0x3589129B);

// A layer: a named group of nodes. Reference 0 is the parent layer (null for a top layer); a
// node's layer is the node's reference NODE_LAYER_REF.
class ILayer : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return SCLASS_LAYER; }
    Class_ID ClassID() override { return LAYER_CLASS_ID; }

    virtual const WStr& GetName() = 0;
    // Sends REFMSG_NODE_NAMECHANGE to dependents (no notification); false for an empty name
    // or one another layer has. Undoable while holding.
    virtual bool SetName(const WStr& name) = 0;
    virtual ILayer* GetParentLayer() = 0;
    // False when parent is this layer or one of its descendants. Undoable while holding.
    virtual bool SetParentLayer(ILayer* parent) = 0;
    virtual int GetNumOfChildLayers() = 0;
    virtual ILayer* GetChildLayer(int i) = 0;
    // Moves node into this layer (its reference NODE_LAYER_REF) and broadcasts
    // NOTIFY_NODE_LAYER_CHANGED {node, old, new}; nothing when it is there already.
    virtual bool AddToLayer(INode* node) = 0;
    // The scene nodes on this layer, in scene order.
    virtual void GetNodes(INodeTab& nodes) = 0;
    virtual bool HasNodes() = 0;
    // Stand-in: a number unique for the process.
    virtual ULONG GetHandle() = 0;

    virtual bool IsHidden() = 0;
    virtual void Hide(bool on) = 0;
    virtual bool IsFrozen() = 0;
    virtual void Freeze(bool on) = 0;

    // LAYERPROPERTIES_INTERFACE answers the layer's ILayerProperties (layerproperties.h).
    BaseInterface* GetInterface(Interface_ID id) override;
    using ReferenceTarget::GetInterface;
};

// The scene's layers, index 0 being the default layer "0". The manager references every layer
// of the scene, so it is a direct dependent of each.
class ILayerManager : public ReferenceTarget {
public:
    virtual int GetLayerCount() = 0;
    virtual ILayer* GetLayer(int i) = 0;
    virtual ILayer* GetLayer(const WStr& name) = 0;
    // A new top-level layer; the name is made unique ("Layer001" style suffixes) when it is
    // empty or taken. Undoable while holding.
    virtual ILayer* CreateLayer(const WStr& name = WStr()) = 0;
    // Adds a layer made elsewhere (the scene reader, a plug-in); false when it is in the
    // manager already or its name is taken.
    virtual bool AddLayer(ILayer* layer) = 0;
    // Refuses (false) the default layer, a missing name, and a layer with nodes or child
    // layers; otherwise broadcasts NOTIFY_LAYER_DELETED (the layer) and deletes it.
    virtual bool DeleteLayer(const WStr& name) = 0;
    virtual ILayer* GetCurrentLayer() = 0;
    virtual bool SetCurrentLayer(const WStr& name) = 0;
    // The merge option "duplicate layers without same hierarchy".
    virtual bool GetDuplicateLayerWithoutSameHierarchyOnMerge() = 0;
    virtual void SetDuplicateLayerWithoutSameHierarchyOnMerge(bool on) = 0;
};

namespace host {
// A new layer that is not yet in any manager (the scene reader's class descriptor uses it).
ILayer* NewLayer(const WStr& name);
} // namespace host
