#pragma once
// The modal and outside calls of the manager windows, one function each, so that every one is
// made from one place. On Windows each is the Qt call its comment names; in the stand-in host
// each goes through the host's Qt bridge, which records it and answers it headless.

#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QPoint;
class QUrl;
class QWidget;

// QMessageBox::question (or QMessageBox::warning) with Yes and No, No the default: true on Yes.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text, bool warning = false);
// QFileDialog::getOpenFileName / getSaveFileName: the chosen path, empty when cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                       const QString& filter);
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                       const QString& filter);
// QMenu::exec at a screen position; the chosen action has run when this returns.
QAction* RunMenu(QMenu* menu, const QPoint& globalPos);
// QProcess::startDetached with an argument list, never a shell.
bool StartDetachedProcess(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory);
// QDesktopServices::openUrl.
bool OpenInBrowser(const QUrl& url);
