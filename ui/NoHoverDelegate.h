#pragma once
// The reference table's item delegate: no hover highlight and no focus frame, and selected rows
// keep white text whether the window is active, inactive or disabled.

#include <QStyledItemDelegate>

class NoHoverDelegate : public QStyledItemDelegate {
public:
    explicit NoHoverDelegate(QObject* parent);
    ~NoHoverDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
