#pragma once
// The reference table's item delegate: no hover highlight and no focus frame, and selected rows
// keep white text whether the window is active, inactive or disabled. Text too long for its
// cell is elided as the delegate was made to (the view's own mode is not consulted). A path
// delegate (made with Qt::ElideMiddle) gives way in the folders and keeps the file's own name
// whole as long as the name alone fits the cell.

#include <QStyledItemDelegate>

class QFontMetrics;

class NoHoverDelegate : public QStyledItemDelegate {
public:
    explicit NoHoverDelegate(QObject* parent, Qt::TextElideMode elideMode = Qt::ElideRight);
    ~NoHoverDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Qt::TextElideMode elideMode_;
};

// The path as it fits width pixels in the font: whole when it fits; otherwise the folders are
// cut in the middle and the file name (after the last separator, '/' or '\') kept whole; when
// the file name alone does not fit, the file name is cut in the middle.
QString ElidePathKeepingFileName(const QString& path, const QFontMetrics& metrics, int width);
