#pragma once
// Pictures of the Qt windows, for a person to look at and for tests: the window's own rendering
// as a PNG, and beside it a structure file that lists its visible widgets.

#include <QString>

class QWidget;

namespace host::qt {

// One line per visible widget, in tree order, indented by depth: the class name, the texts
// (title, text, tooltip, header labels, combo items and index, menu entries, table cells), the
// enabled and check states and the sizes the code fixes (fixed sizes, icon sizes, column
// widths); no coordinates.
QString WidgetStructure(QWidget* window);

// The visible top-level window with exactly this title, or null (also when Qt has not started).
QWidget* FindVisibleWindow(const QString& title);

// Writes the window's rendering to file (PNG) and its structure to file + ".structure.txt";
// answers false when a file cannot be written.
bool SaveWindowImage(QWidget* window, const QString& file);

// Saves every visible top-level window with a title as <dir>/<title>.png; answers how many.
int SaveAllWindowImages(const QString& dir);

} // namespace host::qt
