// The advanced-reset window's shell; its controls come with the window's own commands.

#include "ui/TorvanesQtAdvancedReset.h"

TorvanesQtAdvancedReset* AdvancedResetWindow = nullptr;

TorvanesQtAdvancedReset::TorvanesQtAdvancedReset(QWidget* parent) : QDialog(parent) {}
