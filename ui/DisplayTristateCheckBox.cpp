#include "ui/DisplayTristateCheckBox.h"

DisplayTristateCheckBox::DisplayTristateCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {}

DisplayTristateCheckBox::~DisplayTristateCheckBox() = default;

void DisplayTristateCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
