#pragma once
// The animation-layer controller interface ILayerControl, answered by layer controllers from
// GetInterface(LAYER_CONTROL_INTERFACE). Each layer has a name and two switches: mute (the
// layer's value is left out) and locked (the layer takes no new values). A mute change tells
// the dependents 80; adding, deleting or renaming a layer and a lock change tell them 258. All
// edits are undoable. Scripts reach it as the mixin "layerControl".

#include "sdk/fp.h"
#include "sdk/wstr.h"

inline constexpr Interface_ID LAYER_CONTROL_INTERFACE{0x434d7627, 0xa25e6e26};
inline constexpr Class_ID LAYER_FLOAT_CLASS_ID{0x4c415945, 0x52464c54};

class ILayerControl : public FPMixinInterface {
public:
    enum FunctionIDs : FunctionID {
        kGetLayerCount = 0,
        kAddLayer,
        kDeleteLayer,
        kGetLayerName,
        kSetLayerName,
        kGetLayerMute,
        kSetLayerMute,
        kGetLayerLocked,
        kSetLayerLocked,
    };
    virtual int GetLayerCount() = 0;
    // Appends a layer of that name (unmuted, unlocked, value 0).
    virtual void AddLayer(const WStr& name) = 0;
    // Indices are 0-based; out of range: false, or an empty name / false.
    virtual BOOL DeleteLayer(int index) = 0;
    virtual WStr GetLayerName(int index) = 0;
    virtual BOOL SetLayerName(int index, const WStr& name) = 0;
    virtual bool GetLayerMute(int index) = 0;
    virtual BOOL SetLayerMute(int index, bool mute) = 0;
    virtual bool GetLayerLocked(int index) = 0;
    virtual BOOL SetLayerLocked(int index, bool locked) = 0;
};
