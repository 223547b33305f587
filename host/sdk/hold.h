#pragma once
// Undo: restore objects collected into labelled steps by the global holder theHold.

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

// One undoable change. The holder owns it from Put on and deletes it when its step is
// discarded (undo buffer cleared, redo list dropped, step cancelled).
class RestoreObj {
public:
    virtual ~RestoreObj() = default;
    // Puts the state back as it was before the change; isUndo is 0 when a step is cancelled
    // (no redo will follow).
    virtual void Restore(int isUndo) = 0;
    // Makes the change again after an undo.
    virtual void Redo() = 0;
    virtual int Size() { return 1; }
    // Called when the step that holds this object is accepted.
    virtual void EndHold() {}
    virtual WStr Description() { return WStr(L"---"); }
};

class Hold {
public:
    // Opens a step; steps nest: an inner Accept merges into the open step.
    void Begin();
    // Closes the step opened by the matching Begin. At the outermost level the step's
    // objects get EndHold and become one undo entry with this label (none when the step is
    // empty), and the redo list is dropped.
    void Accept(const wchar_t* label);
    // Restores (newest first) and deletes what was put since the matching Begin, and closes
    // that level.
    void Cancel();
    // True inside Begin/Accept while not suspended.
    BOOL Holding();
    // Takes ownership of obj: appended to the open step while holding, else deleted at once.
    void Put(RestoreObj* obj);
    // Suspend/Resume nest; Holding() is false while suspended.
    void Suspend();
    void Resume();
    BOOL IsSuspended();
    // True while an undo (or a Cancel) restores, respectively while a redo runs.
    BOOL Restoring();
    BOOL Redoing();
};

extern Hold theHold;

// Host system settings; setting 2 clears the undo buffer.
constexpr int SYSTEM_SETTING_CLEAR_UNDO = 2;
// Answers TRUE when id is a known setting.
BOOL SetSystemSetting(int id, int value = 0);

namespace host {
// Deletes every undo and redo entry (their restore objects' destructors run, parked targets
// are freed). Inside an open step, what the step holds so far is discarded when the outermost
// level closes; the step goes on collecting afresh.
void ClearUndoBuffer();
// Undoes / redoes one entry; false when there is none or a step is open.
bool Undo();
bool Redo();
// The host's "Undo levels" preference (20 unless set; never below 0): the undo list keeps that
// many entries, and an accepted step beyond them drops the oldest (its restore objects'
// destructors run, as when the buffer is cleared). Lowering it drops the oldest at once.
constexpr int kDefaultUndoLevels = 20;
void SetUndoLevels(int levels);
int GetUndoLevels();

namespace test {
bool Undo();
bool Redo();
int UndoEntryCount();
int RedoEntryCount();
// Label of an undo / redo entry, 0 = the one that Undo / Redo would take next.
WStr UndoLabel(int i);
WStr RedoLabel(int i);
// Number of restore objects in an undo entry (0 = next to undo).
int UndoEntrySize(int i);
} // namespace test
} // namespace host
