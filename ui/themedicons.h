#pragma once
// The icons of the manager's tool buttons: the host's own icon "Torvanes/<name>" when its icon
// system has one, else the PNG files installed under the host's folder,
// UI_ln/Icons/<Theme>/Torvanes/<name>_<edge>.png, all sizes of the "Dark" theme, else all of the
// "Light" one. The host's colour theme is not consulted.

#include <QIcon>
#include <QString>

// An empty icon when nothing is found.
QIcon LoadThemedIcon(const QString& name);
