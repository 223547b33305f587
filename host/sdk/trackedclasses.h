#pragma once
// The host and plug-in classes that plug-ins tell apart by Class_ID (controllers, modifiers,
// objects, materials of other plug-ins), in one table: superclass, the controller leaf answer,
// the animation-copy answer and an interface the class answers.
//
// Rows marked as stand-ins are registered by the table itself: plain instances of the right
// base class that hold references 0..n-1 as their sub-animatables (none until a test sets a
// count) and keep a value like the host's default classes (controllers) or nothing else. The
// other rows describe classes with a fuller model elsewhere in the host, which answer as the
// row says.

#include <span>

#include "sdk/object.h"

struct TrackedClass {
    const wchar_t* name;
    SClass_ID superClassID;
    Class_ID classID;
    BOOL leaf;        // the controller leaf query (controllers only)
    BOOL canCopyAnim; // the animation-copy query
    // Answered by GetInterface(Interface_ID) with a non-null interface; the default id (all
    // bits set) for none.
    Interface_ID iface;
    bool standIn; // registered by this table
};

namespace host {

std::span<const TrackedClass> TrackedClasses();
// The row of (superclass, Class_ID), or null.
const TrackedClass* FindTrackedClass(SClass_ID superClassID, const Class_ID& classID);

// A standard light (with an exclusion list) of one of the standard light classes: (0x1011, 0)
// to (0x1015, 0), (0x32375fcc, 0x0b025cf0) and (0x658d4f97, 0x72cd4259). Null for another id.
LightObject* NewStandardLight(const Class_ID& classID);

namespace test {
// Per-instance answers of one class of the table (false when anim is neither a stand-in nor a
// modelled class of the table that takes them).
bool SetLeafAnswer(Animatable* anim, BOOL leaf);
bool SetCanCopyAnimAnswer(Animatable* anim, BOOL canCopy);
// Whether a transform-controller stand-in (superclass 0x9008) lets itself be replaced, as the
// controllers of character rigs refuse; false when anim is no such stand-in.
bool SetReplaceableAnswer(Animatable* anim, BOOL replaceable);
// A stand-in's references (= sub-animatables): the count, and the target of one of them.
bool SetStandInSlotCount(Animatable* anim, int count);
bool SetStandInSlot(Animatable* anim, int index, ReferenceTarget* target);
} // namespace test

} // namespace host
