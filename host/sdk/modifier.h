#pragma once
// Modifiers and the per-application context a derived object keeps for each of them.

#include "sdk/geom.h"
#include "sdk/object.h"

// Data a modifier keeps per application (per derived-object entry).
class LocalModData {
public:
    virtual ~LocalModData() = default;
    virtual LocalModData* Clone() = 0;
};

// Where a modifier is applied: a transform, a box and the modifier's local data. A context
// owns what it points at and deletes it; the derived object owns the context.
class ModContext {
public:
    Matrix3* tm = nullptr;
    Box3* box = nullptr;
    LocalModData* localData = nullptr;

    ModContext() = default;
    // Takes ownership of the three.
    ModContext(Matrix3* tm, Box3* box, LocalModData* localData)
        : tm(tm), box(box), localData(localData) {}
    // A deep copy: copies of tm and box and a Clone() of the local data.
    ModContext(const ModContext& other);
    ModContext& operator=(const ModContext&) = delete;
    ~ModContext();
};

class Modifier : public BaseObject {
public:
    SClass_ID SuperClassID() override { return SCLASS_OSMODIFIER; }

    // The name given with SetName, else the class name.
    virtual WStr GetName(bool localized = true);
    // Sends REFMSG_NODE_NAMECHANGE to dependents; undoable while holding.
    virtual void SetName(const WStr& name);

    // Three independent switches; each change sends REFMSG_CHANGE (PART_ALL) and is undoable
    // while holding.
    virtual BOOL IsEnabled() { return enabled_; }
    virtual void EnableMod() { SetSwitch(enabled_, true); }
    virtual void DisableMod() { SetSwitch(enabled_, false); }
    virtual BOOL IsEnabledInViews() { return enabledInViews_; }
    virtual void EnableModInViews() { SetSwitch(enabledInViews_, true); }
    virtual void DisableModInViews() { SetSwitch(enabledInViews_, false); }
    virtual BOOL IsEnabledInRender() { return enabledInRender_; }
    virtual void EnableModInRender() { SetSwitch(enabledInRender_, true); }
    virtual void DisableModInRender() { SetSwitch(enabledInRender_, false); }

    // Applies the modifier to the object state of the pipeline below it.
    virtual void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) {}
    virtual Interval LocalValidity(TimeValue t) { return FOREVER; }

    // Whether SetName gave the modifier a name of its own.
    bool HasOwnName() const { return hasName_; }

protected:
    // Saves and loads the own name and the three switches (chunk 0x4100); modifier classes call
    // these from their own Save/Load. LoadModifierBaseChunk reads the chunk when it is the one
    // just opened and answers IO_OK either way.
    IOResult SaveModifierBase(ISave* isave);
    IOResult LoadModifierBaseChunk(ILoad* iload);

private:
    void SetSwitch(bool& which, bool on);

    WStr name_;
    bool hasName_ = false;
    bool enabled_ = true;
    bool enabledInViews_ = true;
    bool enabledInRender_ = true;
};

class OSModifier : public Modifier {};

class WSModifier : public Modifier {
public:
    SClass_ID SuperClassID() override { return SCLASS_WSMODIFIER; }
};

namespace host::ui {
// A user-level stack edit on node: NOTIFY_PRE_MODIFIER_ADDED {node, mod}, then the modifier
// goes into the node's object-space stack at index (0 = top; a derived object is made when
// the node has none), then NOTIFY_POST_MODIFIER_ADDED. False (and no notification) when node
// or mod is null or the index is out of range.
bool AddModifier(INode* node, Modifier* mod, int index = 0);
// NOTIFY_PRE_MODIFIER_DELETED, removal of modifier index of the node's stack (counted from the
// top over all derived objects of the node's pipeline), NOTIFY_POST_MODIFIER_DELETED.
bool DeleteModifier(INode* node, int index);
} // namespace host::ui
