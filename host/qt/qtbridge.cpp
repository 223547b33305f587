#include "qt/qtbridge.h"

#include "qt/safetynet.h"
#include "sdk/tempdir.h"
#include "sdk/textconv.h"
#include "src/events/nodeevents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <exception>

namespace host::qt {

namespace {

struct Bridge {
    bool gui = false;
    QApplication* application = nullptr; // made by the bridge
    QWidget* mainWindow = nullptr;
};

Bridge& TheBridge() {
    static auto* bridge = new Bridge;
    return *bridge;
}

// QApplication keeps references to argc and argv for its whole life.
int argCount = 1;
char programName[] = "maxhost";
char platformOption[] = "-platform";
char platformName[] = "offscreen";
char* arguments[] = {programName, platformOption, platformName, nullptr};

// The offscreen platform has no window manager: its notes that it cannot raise windows or grab
// the keyboard say nothing about the program. Everything else goes where it went before.
QtMessageHandler previousHandler = nullptr;

void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

// Qt's runtime folder: the host's private temporary folder when the user has none (as root in CI
// Qt would warn otherwise).
void EnsureRuntimeDir() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given) return;
    try {
        const std::string dir = host::ToUtf8(host::PrivateTempDir());
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    } catch (const std::exception&) {
        // Qt then picks a folder of its own and says so.
    }
}

// The host's idle point (after a script, a listener input, `windows.processPostedMessages`)
// is where its message loop would run: the windows' posted events are handled there, the
// deferred deletions too, so that a session of scripts without a visible event loop does not
// keep them all day.
void ProcessWindowEvents() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void SetGuiMode(bool gui) {
    TheBridge().gui = gui;
}

bool GuiMode() {
    return TheBridge().gui;
}

bool Started() {
    return QCoreApplication::instance() != nullptr;
}

QApplication* Application() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    Bridge& bridge = TheBridge();
    EnsureRuntimeDir();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = !bridge.gui && !(platform && *platform);
    argCount = offscreen ? 3 : 1;
    if (offscreen) previousHandler = qInstallMessageHandler(&MessageHandler);
    bridge.application = new QApplication(argCount, arguments);
    static const bool idleHookAdded = (host::detail::AddIdleHook(ProcessWindowEvents), true);
    (void)idleHookAdded;
    // The host decides when it ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!bridge.gui) InstallSafetyNet(bridge.application);
    return bridge.application;
}

QWidget* MainWindow() {
    Bridge& bridge = TheBridge();
    if (!bridge.mainWindow) {
        Application();
        bridge.mainWindow = new QWidget;
        bridge.mainWindow->setObjectName(QStringLiteral("maxhostMainWindow"));
        bridge.mainWindow->setWindowTitle(QStringLiteral("maxhost"));
        bridge.mainWindow->resize(1920, 1080);
    }
    return bridge.mainWindow;
}

void RunUntilNoWindowIsVisible() {
    if (!Started()) return;
    const auto anyVisible = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) return true;
        return false;
    };
    if (!anyVisible()) return;
    // Closing a dialog only hides it: the loop looks now and then whether anything is left.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!anyVisible()) loop.quit();
    });
    check.start(200);
    loop.exec();
}

void Shutdown() {
    Bridge& bridge = TheBridge();
    delete bridge.mainWindow;
    bridge.mainWindow = nullptr;
    if (bridge.application) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete bridge.application;
        bridge.application = nullptr;
    }
}

} // namespace host::qt
