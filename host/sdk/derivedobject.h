#pragma once
// Derived objects: an object reference with a stack of modifiers over it.

#include "sdk/modifier.h"
#include "sdk/object.h"

// Object-space and world-space derived objects (superclass SCLASS_DERIVED_OBJECT).
constexpr Class_ID DERIVOB_CLASS_ID(3, 0);
constexpr Class_ID WSM_DERIVOB_CLASS_ID(6, 0);

// References: 0 the object below, 1..NumModifiers() the modifiers from the top down.
// Sub-animatables, as a node's pipeline numbers them: every modifier of the chain of derived
// objects from this one down, counted from the bottom of the chain (0 is the modifier nearest
// the base object), then the base object. Only this derived object's own modifiers and object
// map to references (SubNumToRefNum answers -1 for the modifiers of the ones below).
// Interface number every derived object answers with itself (GetInterface(I_DERIVEDOBJECT)).
constexpr ULONG I_DERIVEDOBJECT = 0x1090;

class IDerivedObject : public Object {
public:
    SClass_ID SuperClassID() override { return SCLASS_DERIVED_OBJECT; }

    virtual int NumModifiers() = 0;
    // Modifier index, 0 = top; null outside the stack.
    virtual Modifier* GetModifier(int index) = 0;
    virtual ModContext* GetModContext(int index) = 0;
    // Inserts mod at index (0 = top, NumModifiers() = bottom). The derived object owns mc (a
    // new context is made for null) and deletes it with the entry. The stack edit sends
    // REFMSG_MODIFIER_STACK_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED and then REFMSG_CHANGE
    // with PART_ALL; undoable while holding.
    virtual void AddModifier(Modifier* mod, ModContext* mc = nullptr, int index = 0) = 0;
    // Removes entry index (out-of-range indices are ignored); same messages and undo.
    virtual void DeleteModifier(int index = 0) = 0;
    // The object directly below the stack (another derived object in nested chains).
    virtual Object* GetObjRef() = 0;
    virtual RefResult ReferenceObject(Object* obj) = 0;
    // Whether this is a world-space derived object.
    virtual BOOL IsWorldSpace() = 0;
};

// A new object-space derived object over obj (may be null).
IDerivedObject* CreateDerivedObject(Object* obj = nullptr);
// A new world-space derived object over obj (may be null).
IDerivedObject* CreateWSDerivedObject(Object* obj = nullptr);
