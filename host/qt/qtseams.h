#pragma once
// The seams for the modal and outside calls of Qt: each stands for one Qt call. Headless they are
// recorded in the host's user-interface log (host::test::UiLog), printed like every request, and
// answered from the recorder's queues and answers file (uirecorder.h); in GUI mode they make the
// Qt call itself.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QPoint;
class QUrl;
class QWidget;

namespace host::qt {

// QMessageBox::question (Question) or QMessageBox::warning (Warning) with the buttons Yes and No.
// Recorded as a message box of style MB_YESNO with MB_ICONQUESTION or MB_ICONEXCLAMATION, plus
// MB_DEFBUTTON2 when No is the default, and the title of the parent's window.
QMessageBox::StandardButton AskYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::No);
// QFileDialog::getOpenFileName and QFileDialog::getSaveFileName: the chosen path, empty when
// cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& start,
                        const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& start,
                        const QString& filter);
// QMenu::exec at a screen position: headless the menu is recorded as a tree of entries and the
// chosen action is triggered before this returns, as Qt does. Answers the chosen action or null.
QAction* ExecMenu(QMenu* menu, const QPoint& globalPos);
// QProcess::startDetached with an argument list (no shell); headless nothing starts.
bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory);
// QDesktopServices::openUrl; headless nothing opens.
bool OpenUrl(const QUrl& url);
// Shows a file in the desktop's file manager, the path passed as one argument; headless nothing
// starts. (On Windows the plug-in calls the shell itself.)
bool RevealFile(const QString& path);

} // namespace host::qt
