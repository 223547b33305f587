#include "ui/NoHoverDelegate.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <algorithm>

NoHoverDelegate::NoHoverDelegate(QObject* parent, Qt::TextElideMode elideMode)
    : QStyledItemDelegate(parent), elideMode_(elideMode) {}

NoHoverDelegate::~NoHoverDelegate() = default;

void NoHoverDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem copy(option);
    copy.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    copy.textElideMode = elideMode_;
    if (copy.state & QStyle::State_Selected) {
        const QBrush white(QColor(255, 255, 255, 255));
        copy.palette.setBrush(QPalette::Active, QPalette::HighlightedText, white);
        copy.palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, white);
        copy.palette.setBrush(QPalette::Disabled, QPalette::HighlightedText, white);
        copy.palette.setBrush(QPalette::Active, QPalette::Text, white);
        copy.palette.setBrush(QPalette::Inactive, QPalette::Text, white);
    }
    QStyledItemDelegate::paint(painter, copy, index);
}

void NoHoverDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A size question comes without a cell; only a painted path is shortened.
    if (elideMode_ != Qt::ElideMiddle || option->rect.isEmpty() || option->text.isEmpty()) return;
    const QWidget* widget = option->widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The text's room as the style gives it: the text rectangle less its margin on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int width =
        style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() - 2 * margin;
    option->text = ElidePathKeepingFileName(option->text, option->fontMetrics, width);
}

QString ElidePathKeepingFileName(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0) return metrics.elidedText(path, Qt::ElideMiddle, width);
    const QString fileName = path.mid(cut); // with its separator
    const int room = width - metrics.horizontalAdvance(fileName);
    if (room >= metrics.horizontalAdvance(QChar(0x2026)))
        return metrics.elidedText(path.left(cut), Qt::ElideMiddle, room) + fileName;
    return metrics.elidedText(path.mid(cut + 1), Qt::ElideMiddle, width);
}
