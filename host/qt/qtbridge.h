#pragma once
// The Qt bridge: the one QApplication and the host's main window that the host and its plug-ins
// share. Qt starts on first use, on the main thread; a run that never asks for a window never
// starts it. Headless (the default) the platform is "offscreen" unless QT_QPA_PLATFORM names
// another, and every modal or outside call of the plug-ins goes through the seams (qtseams.h);
// in GUI mode (maxhost --gui) the seams call Qt itself.

class QApplication;
class QWidget;

namespace host::qt {

// Chooses GUI mode; takes effect when Qt starts (maxhost sets it before anything runs).
void SetGuiMode(bool gui);
bool GuiMode();

// Whether the application exists (started by the bridge or by someone else).
bool Started();
// The application, created on first use.
QApplication* Application();
// The host's main window: one plain widget of 1920 x 1080, never shown headless. The plug-ins'
// windows are its Qt children, so they go when it goes.
QWidget* MainWindow();

// GUI mode: shows what is visible and runs the event loop until no top-level window is visible.
void RunUntilNoWindowIsVisible();

// The end of the host: deletes the main window (and with it every window parented to it), then
// the application when the bridge made it. Nothing may reach the plug-ins' windows afterwards.
void Shutdown();

} // namespace host::qt
