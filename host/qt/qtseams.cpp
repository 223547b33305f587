#include "qt/qtseams.h"

#include "qt/qtbridge.h"
#include "sdk/uirecorder.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <cstdint>

namespace host::qt {

namespace {

// Message-box styles, as the Win32 requests record them.
constexpr std::uint32_t kYesNo = 0x4;
constexpr std::uint32_t kIconQuestion = 0x20;
constexpr std::uint32_t kIconExclamation = 0x30;
constexpr std::uint32_t kIconError = 0x10;
constexpr std::uint32_t kIconInformation = 0x40;
constexpr std::uint32_t kDefaultSecond = 0x100;
constexpr int kIdYes = 6;

std::wstring Text(const QString& s) {
    return s.toStdWString();
}

std::wstring OwnerTitle(QWidget* parent) {
    return parent ? Text(parent->window()->windowTitle()) : std::wstring();
}

std::uint32_t IconStyle(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Question:
        return kIconQuestion;
    case QMessageBox::Warning:
        return kIconExclamation;
    case QMessageBox::Critical:
        return kIconError;
    case QMessageBox::Information:
        return kIconInformation;
    default:
        return 0;
    }
}

std::vector<host::ui::MenuEntry> Entries(const QMenu* menu) {
    std::vector<host::ui::MenuEntry> entries;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        host::ui::MenuEntry entry;
        entry.separator = action->isSeparator();
        entry.text = Text(action->text());
        entry.enabled = action->isEnabled();
        entry.checkable = action->isCheckable();
        entry.checked = action->isChecked();
        if (action->menu()) entry.entries = Entries(action->menu());
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The action at path ("&File/&Open") in menu, or null.
QAction* ActionAt(const QMenu* menu, const QString& path) {
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString head = path.left(slash);
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator() || action->text() != head) continue;
        if (slash < 0) return action;
        return action->menu() ? ActionAt(action->menu(), path.mid(slash + 1)) : nullptr;
    }
    return nullptr;
}

} // namespace

QMessageBox::StandardButton AskYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text,
                                     QMessageBox::StandardButton defaultButton) {
    if (GuiMode()) {
        QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(defaultButton);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    std::uint32_t style = kYesNo | IconStyle(icon);
    if (defaultButton == QMessageBox::No) style |= kDefaultSecond;
    const int answer =
        host::ui::AskQtMessageBox(OwnerTitle(parent), Text(title), Text(text), style);
    return answer == kIdYes ? QMessageBox::Yes : QMessageBox::No;
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& start,
                        const QString& filter) {
    if (GuiMode()) return QFileDialog::getOpenFileName(parent, caption, start, filter);
    return QString::fromStdWString(host::ui::AskQtFileName(host::ui::RequestKind::OpenFile,
                                                           OwnerTitle(parent), Text(caption),
                                                           Text(start), Text(filter)));
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& start,
                        const QString& filter) {
    if (GuiMode()) return QFileDialog::getSaveFileName(parent, caption, start, filter);
    return QString::fromStdWString(host::ui::AskQtFileName(host::ui::RequestKind::SaveFile,
                                                           OwnerTitle(parent), Text(caption),
                                                           Text(start), Text(filter)));
}

QAction* ExecMenu(QMenu* menu, const QPoint& globalPos) {
    if (GuiMode()) return menu->exec(globalPos);
    const std::wstring chosen =
        host::ui::AskQtMenu(OwnerTitle(menu->parentWidget()), Entries(menu));
    if (chosen.empty()) return nullptr;
    QAction* action = ActionAt(menu, QString::fromStdWString(chosen));
    if (action) action->trigger();
    return action;
}

bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory) {
    if (GuiMode()) return QProcess::startDetached(program, arguments, workingDirectory);
    std::vector<std::wstring> args;
    for (const QString& a : arguments)
        args.push_back(Text(a));
    host::ui::NoteQtCall(host::ui::RequestKind::StartProcess, Text(program), args,
                         Text(workingDirectory));
    return true;
}

bool OpenUrl(const QUrl& url) {
    if (GuiMode()) return QDesktopServices::openUrl(url);
    host::ui::NoteQtCall(host::ui::RequestKind::OpenUrl, Text(url.toString()));
    return true;
}

bool RevealFile(const QString& path) {
    if (GuiMode())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    host::ui::NoteQtCall(host::ui::RequestKind::RevealFile, Text(path), {Text(path)});
    return true;
}

} // namespace host::qt
