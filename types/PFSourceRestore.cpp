/*
 * Undo and redo for a Particle Flow source record's action and connection lists, done by assigning
 * owned deep copies. The constructor copies the lists as they are, which is the undo state.
 * Restore with isUndo first replaces the redo copies with the lists as they are then, and both
 * directions assign a copy back to the record. Every call checks the record's host serial first,
 * so a record that is gone is left alone.
 */
#include "types/PFSourceRestore.h"

#include "types/PFSourceEntries.h"

void FreeActionCopies(Tab<ToggledAction*>& toggled, Tab<AddedAction*>& added,
                      Tab<MonitoredAction*>& monitored, Tab<RemovedAction*>& removed) {
    FreeEntries(toggled);
    FreeEntries(added);
    FreeEntries(monitored);
    FreeEntries(removed);
}

PFActionsRestore::PFActionsRestore(RefAnimPFSource* record)
    : Record(record), Serial(record->HostSerial()) {
    // The copy is taken at construction, so the record has to be put on the hold before the lists
    // change.
    RefAnimPFSource::CopyActionsTo(record, UndoToggled, UndoAdded, UndoMonitored, UndoRemoved);
}

PFActionsRestore::~PFActionsRestore() {
    FreeActionCopies(UndoToggled, UndoAdded, UndoMonitored, UndoRemoved);
    FreeActionCopies(RedoToggled, RedoAdded, RedoMonitored, RedoRemoved);
}

void PFActionsRestore::Restore(int isUndo) {
    if (!host::IsLive(Record, Serial)) return;
    if (isUndo) {
        // The previous redo copies are freed before new ones are taken, so each undo replaces
        // them.
        FreeActionCopies(RedoToggled, RedoAdded, RedoMonitored, RedoRemoved);
        RefAnimPFSource::CopyActionsTo(Record, RedoToggled, RedoAdded, RedoMonitored, RedoRemoved);
    }
    // The undo copies stay owned here, since the destructor frees them, so the step can be undone
    // again after a redo.
    RefAnimPFSource::AssignActions(Record, UndoToggled, UndoAdded, UndoMonitored, UndoRemoved);
}

void PFActionsRestore::Redo() {
    if (host::IsLive(Record, Serial))
        RefAnimPFSource::AssignActions(Record, RedoToggled, RedoAdded, RedoMonitored, RedoRemoved);
}

int PFActionsRestore::Size() {
    // For example, two toggled entries and one monitored entry in the undo copy, with empty redo
    // copies, give 280 + 16*2 + 32*1 = 344.
    return 280 +
           16 * (UndoToggled.Count() + RedoToggled.Count() + UndoAdded.Count() + RedoAdded.Count() +
                 UndoRemoved.Count() + RedoRemoved.Count()) +
           32 * (UndoMonitored.Count() + RedoMonitored.Count());
}

PFConnectionsRestore::PFConnectionsRestore(RefAnimPFSource* record)
    : Record(record), Serial(record->HostSerial()) {
    RefAnimPFSource::CopyDeletedConnectionsTo(record, UndoDeleted);
}

PFConnectionsRestore::~PFConnectionsRestore() {
    FreeEntries(UndoDeleted);
    FreeEntries(RedoDeleted);
}

void PFConnectionsRestore::Restore(int isUndo) {
    if (!host::IsLive(Record, Serial)) return;
    // As with the actions, the redo copy is refreshed only on a real undo, from the connections as
    // they stand before the undo copy is assigned.
    if (isUndo) {
        FreeEntries(RedoDeleted);
        RefAnimPFSource::CopyDeletedConnectionsTo(Record, RedoDeleted);
    }
    RefAnimPFSource::AssignDeletedConnections(Record, UndoDeleted);
}

void PFConnectionsRestore::Redo() {
    if (host::IsLive(Record, Serial))
        RefAnimPFSource::AssignDeletedConnections(Record, RedoDeleted);
}

int PFConnectionsRestore::Size() {
    return 280 + 16 * (UndoDeleted.Count() + RedoDeleted.Count());
}
