#pragma once
// The record of a referenced node.

#include "records/RefBase.h"
#include "sdk/tab.h"

class INode;
class LightObject;

class RefNode : public RefBase {
public:
    // loading: the host creates the record to read it from a scene file.
    explicit RefNode(BOOL loading);
    // A record of node owned by helper (which may be null).
    RefNode(INode* node, TorvanesHelper* helper);

    Class_ID ClassID() override { return REFNODE_CLASS_ID; }
    // The record's type name for dumps and error reports.
    WStr GetTypeName() override;

    // The node of reference 0, or null.
    INode* GetNode() const;

    // Appenders of the exclusion scans: the light whose exclusion list names the node, and the
    // object whose published node list n holds it. A null first argument is ignored.
    void AddExcludingLight(LightObject* light);
    void AddExcludingEffect(ReferenceTarget* effect, int n);
    // What the scan in progress found (plain pointers, not references).
    const Tab<LightObject*>& FoundExclLights() const { return foundExclLights_; }
    const Tab<ReferenceTarget*>& FoundExclEffects() const { return foundExclEffects_; }
    const Tab<int>& FoundExclEffectIndices() const { return foundExclEffectIndices_; }

private:
    Tab<LightObject*> foundExclLights_;
    Tab<ReferenceTarget*> foundExclEffects_;
    Tab<int> foundExclEffectIndices_;
};

// The record attached to anim when it is a RefNode; null otherwise.
RefNode* GetRefNodeOf(Animatable* anim);

ClassDesc2* GetRefNodeDesc();
