#include "ui/hostwidgets.h"

#include "sdk/ui.h"

#ifdef _WIN32
#include "sdk/interface.h"

#include <QWidget>
#else
#include "qt/qtbridge.h"
#endif

QWidget* HostMainWidget() {
#ifdef _WIN32
    Interface* ip = GetCOREInterface();
    return ip ? QWidget::find(reinterpret_cast<WId>(ip->GetMAXHWnd())) : nullptr;
#else
    // The stand-in's window handle has no native window behind it: its Qt bridge holds the
    // main window.
    return host::qt::MainWindow();
#endif
}

int Scaled(int base) {
    return static_cast<int>(static_cast<float>(base) * MaxSDK::GetUIScaleFactor(-1));
}
