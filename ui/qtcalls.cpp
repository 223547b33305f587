#include "ui/qtcalls.h"

#include <QMessageBox>

#ifdef _WIN32
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#else
#include "qt/qtseams.h"
#endif

bool AskYesNo(QWidget* parent, const QString& title, const QString& text, bool warning) {
#ifdef _WIN32
    const auto answer =
        warning ? QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No)
                : QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No);
#else
    const auto answer = host::qt::AskYesNo(
        parent, warning ? QMessageBox::Warning : QMessageBox::Question, title, text);
#endif
    return answer == QMessageBox::Yes;
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                       const QString& filter) {
#ifdef _WIN32
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
#else
    return host::qt::GetOpenFileName(parent, caption, start, filter);
#endif
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                       const QString& filter) {
#ifdef _WIN32
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
#else
    return host::qt::GetSaveFileName(parent, caption, start, filter);
#endif
}

QAction* RunMenu(QMenu* menu, const QPoint& globalPos) {
#ifdef _WIN32
    return menu->exec(globalPos);
#else
    return host::qt::ExecMenu(menu, globalPos);
#endif
}

bool StartDetachedProcess(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory) {
#ifdef _WIN32
    return QProcess::startDetached(program, arguments, workingDirectory);
#else
    return host::qt::StartDetached(program, arguments, workingDirectory);
#endif
}

bool OpenInBrowser(const QUrl& url) {
#ifdef _WIN32
    return QDesktopServices::openUrl(url);
#else
    return host::qt::OpenUrl(url);
#endif
}
