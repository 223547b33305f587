#pragma once
// Showing a referenced file in the desktop's file manager.

#include <QString>

// The parameters that make the Windows explorer open the file's folder with the file selected:
// "/select," and the path in double quotes with backslashes. Empty for a path that holds a
// double quote, which would end the quoted path early and pass the rest as further arguments.
QString ExplorerSelectParameters(const QString& path);

// Shows the file in the file manager: on Windows the explorer with the parameters above
// (nothing for a path they refuse); elsewhere through the host, the path as one argument.
void RevealInFileManager(const QString& path);
