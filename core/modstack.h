#pragma once
// Objects and modifier stacks of nodes.

#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/wstr.h"

// a as a derived object (world space or object space); null for anything else and for null.
IDerivedObject* AsDerivedObject(Animatable* a);
// a as a modifier (object space or world space); null for anything else and for null.
Modifier* AsModifier(Animatable* a);
// The node's object reference followed down through derived objects to the first object that
// is not one; null when the node has no object.
Object* GetNodeBaseObject(INode* node);
// Makes obj the base object of the node's pipeline: the object the lowest derived object
// references, or the node's object reference when there is no derived object. The modifiers
// stay in place.
void SetNodeBaseObject(INode* node, Object* obj);
// On entry *dobj is the top derived object of a stack and *index counts modifiers over the
// whole stack from the bottom (0 is the modifier nearest the base object). On return *dobj is
// the derived object holding that modifier and *index the modifier's index inside it, counted
// from its top; *dobj is null when the index lies beyond the stack.
void LocateModifier(IDerivedObject** dobj, int* index);
// With a source: makes *dest a copy of src's matrix (the identity when src has none) and box
// (when src has one), creating the context, its matrix and its box as needed. Without a source:
// deletes *dest and sets it to null.
void CopyModContext(ModContext* src, ModContext** dest);
// The modifier's name as the host gives it.
WStr GetModifierName(Modifier* mod);
// The material's or map's name.
WStr GetMtlName(MtlBase* mtl);
