#include "qt/windowimage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTableWidget>
#include <QTextStream>

namespace host::qt {

namespace {

QString Quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
    escaped.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString CheckText(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return QStringLiteral(" [checked]");
    case Qt::PartiallyChecked:
        return QStringLiteral(" [partial]");
    default:
        return QStringLiteral(" [unchecked]");
    }
}

QString SizeText(const QSize& size) {
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

// The sizes the code fixed: both dimensions, or one of them.
QString FixedSize(const QWidget* w) {
    const QSize min = w->minimumSize();
    const QSize max = w->maximumSize();
    QString out;
    if (min == max) return QStringLiteral(" fixed ") + SizeText(min);
    if (min.width() == max.width())
        out += QStringLiteral(" fixed-width ") + QString::number(min.width());
    if (min.height() == max.height())
        out += QStringLiteral(" fixed-height ") + QString::number(min.height());
    if (w->isWindow() && !min.isEmpty()) out += QStringLiteral(" min ") + SizeText(min);
    return out;
}

QString ActionText(const QAction* action) {
    if (action->isSeparator()) return QStringLiteral("----");
    QString out = Quoted(action->text());
    if (!action->isEnabled()) out += QStringLiteral(" [disabled]");
    if (action->isCheckable()) out += action->isChecked() ? " [checked]" : " [unchecked]";
    return out;
}

void MenuLines(const QMenu* menu, const QString& indent, QStringList& lines) {
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        lines << indent + ActionText(action);
        if (action->menu()) MenuLines(action->menu(), indent + QStringLiteral("  "), lines);
    }
}

// What one widget shows, after its class name; extra lines (menu entries, table rows) go below
// it, one level deeper.
QString Describe(const QWidget* w, const QString& deeper, QStringList& below) {
    QString out;
    if (w->isWindow()) out += QStringLiteral(" title ") + Quoted(w->windowTitle());
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (!button->text().isEmpty()) out += QStringLiteral(" text ") + Quoted(button->text());
        if (!button->icon().isNull())
            out += QStringLiteral(" icon ") + SizeText(button->iconSize());
        if (auto* box = qobject_cast<const QCheckBox*>(w))
            out += CheckText(box->checkState());
        else if (button->isCheckable())
            out +=
                button->isChecked() ? QStringLiteral(" [checked]") : QStringLiteral(" [unchecked]");
    } else if (auto* label = qobject_cast<const QLabel*>(w)) {
        out += QStringLiteral(" text ") + Quoted(label->text());
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        out += QStringLiteral(" text ") + Quoted(edit->text());
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        out += QStringLiteral(" title ") + Quoted(group->title());
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        out += QStringLiteral(" items");
        for (int i = 0; i < combo->count(); ++i)
            out += QLatin1Char(' ') + Quoted(combo->itemText(i));
        out += QStringLiteral(" index ") + QString::number(combo->currentIndex());
    } else if (auto* frame = qobject_cast<const QFrame*>(w);
               frame && frame->frameShape() == QFrame::HLine) {
        out += QStringLiteral(" line");
    }
    if (auto* bar = qobject_cast<const QMenuBar*>(w)) {
        for (const QAction* action : bar->actions()) {
            below << deeper + ActionText(action);
            if (action->menu()) MenuLines(action->menu(), deeper + QStringLiteral("  "), below);
        }
    }
    if (auto* table = qobject_cast<const QTableWidget*>(w)) {
        out += QStringLiteral(" headers");
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* header = table->horizontalHeaderItem(c);
            out += QLatin1Char(' ') + Quoted(header ? header->text() : QString());
        }
        out += QStringLiteral(" widths");
        for (int c = 0; c < table->columnCount(); ++c) {
            // The last section stretches to the width left: its size depends on the window.
            if (c + 1 == table->columnCount() && table->horizontalHeader()->stretchLastSection())
                out += QStringLiteral(" stretch");
            else
                out += QLatin1Char(' ') + QString::number(table->columnWidth(c));
        }
        for (int r = 0; r < table->rowCount(); ++r) {
            QString row = deeper + QStringLiteral("row ") + QString::number(r) + QLatin1Char(':');
            for (int c = 0; c < table->columnCount(); ++c) {
                const QTableWidgetItem* item = table->item(r, c);
                row += QLatin1Char(' ') + Quoted(item ? item->text() : QString());
            }
            if (table->selectionModel() && table->selectionModel()->isRowSelected(r, QModelIndex()))
                row += QStringLiteral(" [selected]");
            below << row;
        }
    }
    if (!w->toolTip().isEmpty()) out += QStringLiteral(" tooltip ") + Quoted(w->toolTip());
    out += FixedSize(w);
    if (!w->isEnabled()) out += QStringLiteral(" [disabled]");
    return out;
}

// Widgets whose own children are their inner workings (scroll bars, viewports, the menu bar's
// overflow button): described as one line.
bool DescribesItsChildren(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w);
}

void Walk(const QWidget* w, const QString& indent, QStringList& lines) {
    const QString deeper = indent + QStringLiteral("  ");
    QStringList below;
    lines << indent + QString::fromLatin1(w->metaObject()->className()) +
                 Describe(w, deeper, below);
    lines << below;
    if (DescribesItsChildren(w)) return;
    for (const QObject* child : w->children()) {
        auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && !widget->isWindow() && widget->isVisible()) Walk(widget, deeper, lines);
    }
}

// A title as a file name: separators would make it a path.
QString FileNameOf(QString title) {
    title.replace(QLatin1Char('/'), QLatin1Char('_'));
    title.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return title;
}

} // namespace

QString WidgetStructure(QWidget* window) {
    QStringList lines;
    if (window) Walk(window, QString(), lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QWidget* FindVisibleWindow(const QString& title) {
    if (!QApplication::instance()) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

bool SaveWindowImage(QWidget* window, const QString& file) {
    if (!window) return false;
    const QFileInfo info(file);
    QDir().mkpath(info.absolutePath());
    if (!window->grab().save(file, "PNG")) return false;
    QFile structure(file + QStringLiteral(".structure.txt"));
    if (!structure.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = WidgetStructure(window).toUtf8();
    return structure.write(bytes) == bytes.size();
}

int SaveAllWindowImages(const QString& dir) {
    if (!QApplication::instance()) return 0;
    int saved = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle().isEmpty()) continue;
        const QString file =
            QDir(dir).filePath(FileNameOf(w->windowTitle()) + QStringLiteral(".png"));
        if (SaveWindowImage(w, file)) ++saved;
    }
    return saved;
}

} // namespace host::qt
