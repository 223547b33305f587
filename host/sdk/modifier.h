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
    // The schematic view shows and renames the modifier by its own name.
    WStr SvGetName(IGraphObjectManager*, IGraphNode*, bool) override { return GetName(); }
    bool SvCanSetName(IGraphObjectManager*, IGraphNode*) override { return true; }
    bool SvSetName(IGraphObjectManager*, IGraphNode*, const WStr& name) override {
        SetName(name);
        return true;
    }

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

    // The own name and the three switches (chunk 0x4100). A class with data of its own saves
    // and loads them beside its chunks through SaveModifierBase / LoadModifierBaseChunk.
    IOResult Save(ISave* isave) override { return SaveModifierBase(isave); }
    IOResult Load(ILoad* iload) override;

protected:
    // Saves and loads the own name and the three switches (chunk 0x4100); modifier classes call
    // these from their own Save/Load. LoadModifierBaseChunk reads the chunk when it is the one
    // just opened and answers IO_OK either way.
    IOResult SaveModifierBase(ISave* isave);
    IOResult LoadModifierBaseChunk(ILoad* iload);
    // A copy of a modifier keeps the three switches as they are (clones call it).
    void CopySwitchesTo(Modifier* copy) const {
        copy->enabled_ = enabled_;
        copy->enabledInViews_ = enabledInViews_;
        copy->enabledInRender_ = enabledInRender_;
    }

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
// User-level modifier-stack edits on a node, as the modifier panel makes them. Positions count
// over the node's whole stack from the top: the world-space modifiers first, then the
// object-space ones through every derived object of the pipeline. None opens an undo step of
// its own (the caller's step takes the changes).
//
// AddModifier: NOTIFY_PRE_MODIFIER_ADDED {node, mod}, the insertion, then
// NOTIFY_POST_MODIFIER_ADDED. A world-space modifier goes into the world-space part (index
// 0..number of world-space modifiers; a world-space derived object is made at the pipeline top
// when the node has none), an object-space one into the object-space part (a derived object is
// made when the node has none). A position between two derived objects belongs to the upper
// one; at the top of a derived object that other nodes share (instances), a derived object of
// the node's own is made over the shared one, so that only this node gets the modifier; below
// that top the shared derived object takes it, and so every node that shares it. False (and no
// notification) when node or mod is null, node is a root or the position does not fit.
bool AddModifier(INode* node, Modifier* mod, int index = 0);
// NOTIFY_PRE_MODIFIER_DELETED {node, mod}, removal of the modifier at index, then
// NOTIFY_POST_MODIFIER_DELETED. False (no notification) for a position outside the stack.
bool DeleteModifier(INode* node, int index);
// Moves the modifier at from so that it ends at position to (both in the stack as it is after
// the move) within its own part (world or object space): an insertion (113/114) followed by
// the removal of the old entry (115/116). False when a position does not fit.
bool MoveModifier(INode* node, int from, int to);
// The modifier at a position of the node's stack (null outside it), and the position of mod
// (-1 when the node's stack does not hold it).
Modifier* GetStackModifier(INode* node, int index);
int FindStackModifier(INode* node, Modifier* mod);
int NumStackModifiers(INode* node);
} // namespace host::ui

namespace host::test {
// The message a modifier rename sends: REFMSG_NODE_NAMECHANGE (the default) or its second form
// REFMSG_MODIFIER_RENAMED; never both. Other values are ignored.
void SetModifierRenameMessage(RefMessage message);
} // namespace host::test
