#pragma once
// The advanced-reset window: one modeless dialog per run of the host (AdvancedResetWindow),
// created by the manager's "Advanced Reset" command and kept; the manager closes it when it
// closes or hides itself.

#include <QDialog>

class TorvanesQtAdvancedReset : public QDialog {
public:
    explicit TorvanesQtAdvancedReset(QWidget* parent);
};

// Null until the first "Advanced Reset" command; never cleared.
extern TorvanesQtAdvancedReset* AdvancedResetWindow;
