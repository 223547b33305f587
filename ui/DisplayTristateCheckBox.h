#pragma once
// A check box that shows a mixed value (PartiallyChecked, set by the window) but never reaches it
// by a click: a click on a mixed or unchecked box checks it, on a checked box unchecks it.

#include <QCheckBox>

class DisplayTristateCheckBox : public QCheckBox {
public:
    DisplayTristateCheckBox(const QString& text, QWidget* parent);
    ~DisplayTristateCheckBox() override;

protected:
    void nextCheckState() override;
};
