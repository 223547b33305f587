#pragma once
// The undo holder's state: the open step and the undo and redo lists.

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/hold.h"

namespace host {

struct UndoEntry {
    std::wstring label;
    std::vector<RestoreObj*> objects; // in the order put
};

struct HoldState {
    int depth = 0;   // Begin nesting
    int suspend = 0; // Suspend nesting
    bool restoring = false;
    bool redoing = false;
    std::vector<RestoreObj*> step;
    std::vector<std::size_t> marks; // size of step at each open Begin
    // Objects of the open step taken away by a clearing of the buffer; freed when it closes.
    std::vector<RestoreObj*> discardAtClose;
    std::vector<UndoEntry> undo; // back = next to undo
    std::vector<UndoEntry> redo; // back = next to redo
    std::uint64_t clearCount = 0;
    int levels = kDefaultUndoLevels; // the undo list's length at most
};

// The holder's state; never freed, so that what the buffer holds at exit stays reachable and
// no static destructor runs restore objects after the objects they point at are gone.
HoldState& GetHoldState();

// Deletes restore objects newest first, with holding suspended so that nothing they free is
// parked again.
void DiscardObjects(std::vector<RestoreObj*> objects);
void DiscardEntries(std::vector<UndoEntry> entries);
// Drops the oldest undo entries beyond the levels kept.
void TrimUndoLevels();

} // namespace host
