#pragma once
// The icons of the manager's tool buttons: the host's own icon "Torvanes/<name>" when its icon
// system has one, else the PNG files installed under the host's folder,
// UI_ln/Icons/<Theme>/Torvanes/<name>_<edge>.png: all sizes of the theme that matches the
// window's palette ("Light" for a light window, "Dark" for a dark one), else all of the other
// theme.

#include <QIcon>
#include <QPalette>
#include <QString>

// Whether the palette is a light window's: its window colour is nearer white than black.
bool IsLightPalette(const QPalette& palette);

// The icon for a window with this palette; an empty icon when nothing is found.
QIcon LoadThemedIcon(const QString& name, const QPalette& palette);
