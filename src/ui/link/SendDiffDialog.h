#pragma once
// Asked before "Setup senden" when the device's setup is known: the list of
// what sending will change on the device, with "Senden" and "Abbruch".

#include <QDialog>
#include <QStringList>

namespace quorva {

class SendDiffDialog : public QDialog {
    Q_OBJECT
public:
    // `changes`: one line per difference, the device's value before the new one.
    explicit SendDiffDialog(const QStringList& changes, QWidget* parent = nullptr);
};

}  // namespace quorva
