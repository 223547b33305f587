#pragma once
// What the manager windows take from the host's user interface: its main window as a Qt widget
// and the UI scale factor.

class QWidget;

// The Qt widget of the host's main window (the parent of the plug-in's windows), or null.
QWidget* HostMainWidget();

// base times the host's UI scale factor, truncated toward zero; the factor is read at every
// call.
int Scaled(int base);
