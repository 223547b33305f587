#pragma once
// Undo records of the Particle Flow source record's lists. PFActionsRestore covers the
// toggled, added, monitored and removed actions; PFConnectionsRestore the unwired action lists.
// Each keeps owned deep copies, an undo copy taken when it is made and a redo copy taken when it is
// undone; the record is reached through a plain pointer checked by the host's serial.

#include <cstdint>

#include "sdk/hold.h"
#include "types/RefAnimPFSource.h"

class PFActionsRestore : public RestoreObj {
public:
    explicit PFActionsRestore(RefAnimPFSource* record);
    ~PFActionsRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    // 280, 16 per toggled, added or removed entry of the six copies, 32 per monitored entry of
    // both.
    int Size() override;

private:
    Tab<ToggledAction*> UndoToggled, RedoToggled;
    Tab<AddedAction*> UndoAdded, RedoAdded;
    Tab<MonitoredAction*> UndoMonitored, RedoMonitored;
    Tab<RemovedAction*> UndoRemoved, RedoRemoved;
    RefAnimPFSource* Record;
    std::uint64_t Serial;
};

class PFConnectionsRestore : public RestoreObj {
public:
    explicit PFConnectionsRestore(RefAnimPFSource* record);
    ~PFConnectionsRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    // 280 and 16 per entry of both copies.
    int Size() override;

private:
    Tab<DeletedConnection*> UndoDeleted, RedoDeleted;
    RefAnimPFSource* Record;
    std::uint64_t Serial;
};

// Frees the entries of such copies.
void FreeActionCopies(Tab<ToggledAction*>& toggled, Tab<AddedAction*>& added,
                      Tab<MonitoredAction*>& monitored, Tab<RemovedAction*>& removed);
