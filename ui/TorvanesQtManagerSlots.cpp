// The manager's commands, property edits and table context menu: connected by the window, their
// work still to come.

#include "ui/TorvanesQtManager.h"

void TorvanesQtManager::OnAddPressed() {}
void TorvanesQtManager::OnReloadPressed() {}
void TorvanesQtManager::OnRemovePressed() {}
void TorvanesQtManager::OnResetPressed() {}
void TorvanesQtManager::OnDuplicatePressed() {}
void TorvanesQtManager::OnMergePressed() {}
void TorvanesQtManager::OnAdvancedReset() {}
void TorvanesQtManager::OnToggleShowDupNamesWarnings(bool) {}
void TorvanesQtManager::OnHelp() {}
void TorvanesQtManager::OnAbout() {}
void TorvanesQtManager::OnContextMenuRequested(const QPoint&) {}
void TorvanesQtManager::OnContextMenuOpen() {}
void TorvanesQtManager::OnContextMenuOpenNewSession() {}
void TorvanesQtManager::OnContextMenuRevealInExplorer() {}
void TorvanesQtManager::OnContextMenuOverwrite() {}
void TorvanesQtManager::OnContextMenuSaveAs() {}
void TorvanesQtManager::OnContextMenuSelectNodes() {}
void TorvanesQtManager::OnContextMenuShowDupNames() {}
void TorvanesQtManager::OnNameEdited() {}
void TorvanesQtManager::OnFileNameEdited() {}
void TorvanesQtManager::OnProxyFileNameEdited() {}
void TorvanesQtManager::OnBrowseFile() {}
void TorvanesQtManager::OnBrowseProxyFile() {}
void TorvanesQtManager::OnActiveToggled(Qt::CheckState) {}
void TorvanesQtManager::OnUseNamePrefixToggled(Qt::CheckState) {}
void TorvanesQtManager::OnProxyViewportToggled(Qt::CheckState) {}
void TorvanesQtManager::OnProxyRenderToggled(Qt::CheckState) {}
void TorvanesQtManager::OnPersistToggled(Qt::CheckState) {}
void TorvanesQtManager::OnOverlayToggled(Qt::CheckState) {}
void TorvanesQtManager::OnReloadTypeChanged(int) {}
