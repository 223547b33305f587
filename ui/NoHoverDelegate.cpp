#include "ui/NoHoverDelegate.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QStyle>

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
