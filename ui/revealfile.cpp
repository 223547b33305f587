#include "ui/revealfile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "qt/qtseams.h"
#endif

QString ExplorerSelectParameters(const QString& path) {
    if (path.contains(QLatin1Char('"'))) return QString();
    // QDir::toNativeSeparators changes nothing outside Windows; the explorer wants backslashes
    // wherever this runs.
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("/select,\"") + native + QLatin1Char('"');
}

void RevealInFileManager(const QString& path) {
#ifdef _WIN32
    const QString parameters = ExplorerSelectParameters(path);
    if (parameters.isEmpty()) return;
    ShellExecuteW(nullptr, L"open", L"explorer.exe",
                  reinterpret_cast<const wchar_t*>(parameters.utf16()), nullptr, SW_SHOWNORMAL);
#else
    host::qt::RevealFile(path);
#endif
}
