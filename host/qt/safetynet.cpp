#include "qt/safetynet.h"

#include "sdk/uirecorder.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace host::qt {

namespace {

class SafetyNet : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        auto* dialog = qobject_cast<QDialog*>(widget);
        const bool modal = dialog && widget->isModal();
        const bool popup = widget->windowType() == Qt::Popup;
        if (!modal && !popup) return false;
        host::ui::NoteUnexpectedWindow(
            QString::fromLatin1(widget->metaObject()->className()).toStdWString(),
            widget->windowTitle().toStdWString());
        // Queued: the dialog's own event loop must be running to be left.
        QMetaObject::invokeMethod(widget, modal ? "reject" : "close", Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void InstallSafetyNet(QApplication* application) {
    application->installEventFilter(new SafetyNet(application));
}

} // namespace host::qt
