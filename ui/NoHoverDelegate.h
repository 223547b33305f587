#pragma once
// The reference table's item delegate: no hover highlight and no focus frame, and selected rows
// keep white text whether the window is active, inactive or disabled. Text too long for its
// cell is elided as the delegate was made to (the view's own mode is not consulted): paths in
// the middle, so that the file name stays in sight.

#include <QStyledItemDelegate>

class NoHoverDelegate : public QStyledItemDelegate {
public:
    explicit NoHoverDelegate(QObject* parent, Qt::TextElideMode elideMode = Qt::ElideRight);
    ~NoHoverDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Qt::TextElideMode elideMode_;
};
