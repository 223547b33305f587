#pragma once
// The entries of a node record's image of its node's modifier stack and of its lists of local
// modifier changes. They are plain records owned by their lists; a RefModifier's modifier is a
// reference of the node record that owns the entry (the record sets and drops it).

#include <memory>

#include "sdk/modifier.h"
#include "sdk/reference.h"
#include "sdk/wstr.h"

// RefModifier states.
constexpr BYTE RefModTracked = 0;    // a modifier of the referenced file
constexpr BYTE RefModAdded = 1;      // added or replaced locally
constexpr BYTE RefModSeparator = 3;  // the step from one derived object to the next below
constexpr BYTE RefModWholeStack = 4; // the whole object-space stack held as one object

// One modifier of the stack as the record saw it.
struct RefModifier {
    RefModifier() = default;
    // A copy with its own copy of the context; the modifier pointer is copied as a plain value
    // (whoever installs the copy makes it a reference).
    RefModifier(const RefModifier& other);
    RefModifier& operator=(const RefModifier&) = delete;

    ReferenceTarget* Mod = nullptr;
    BYTE State = RefModTracked;
    WStr Name;
    int Index = 0;
    // 0x1 enabled, 0x2 enabled in the viewports, 0x4 enabled in the renderer: the switches as
    // the record last saw them, against which a change of the modifier is a user's switch.
    BYTE Toggles = 0;
    // Not saved: an entry read from a scene file takes its switches from its modifier once the
    // load binds it (the scene holds the modifier as the record last saw it).
    bool TogglesFromModifier = false;
    // Where the modifier was applied: a transform and a box, either of which may be missing.
    std::unique_ptr<ModContext> Context;
};

// A modifier of the referenced file that the user deleted.
struct ModDeleted {
    WStr Name;
    int Index = 0;
    // Not saved: Index before the current override pass, and whether the entry was taken over
    // from a node that shares the stack in this pass.
    int RecordedIndex = 0;
    int Matched = 0;
};

// A modifier of the referenced file that the user renamed.
struct ModChangedName {
    WStr Name;
    int Index = 0;
    WStr NewName;
    int RecordedIndex = 0;
    int Matched = 0;
};

// A modifier of the referenced file that the user switched on or off.
struct ModChangedToggles {
    WStr Name;
    int Index = 0;
    BYTE Toggles = 0;
    int RecordedIndex = 0;
    int Matched = 0;
};
