#pragma once
// Small building blocks of the device settings window's pages: address rows
// of four 3-digit fields with dots drawn between them, port fields, captions.

#include <array>
#include <functional>

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "network/AddressRules.h"

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QGridLayout;

namespace quorva::network::ui {

// Four octet fields named `names`, in a row with dots between them.
struct AddressRow {
    std::array<QLineEdit*, 4> fields{};
    QWidget* row = nullptr;

    void show(const Ipv4& a) const;
    std::array<QString, 4> texts() const;
};

AddressRow addressRow(QWidget* parent, const std::array<QString, 4>& names);
// A digits-only field of at most `digits` characters.
QLineEdit* digitField(QWidget* parent, const QString& name, int digits, int width);
QLabel* caption(QWidget* parent, const QString& name, const QString& text);
QGroupBox* group(QWidget* parent, const QString& name, const QString& title);
// A page's "send" and "read" buttons, side by side at the left of a row.
struct SendReadRow {
    QPushButton* send = nullptr;
    QPushButton* read = nullptr;
    QHBoxLayout* row = nullptr;
};
SendReadRow sendReadRow(QWidget* page, const QString& sendText, const QString& sendName,
                        const QString& readText, const QString& readName);
// Sets a field's text only when it differs, keeping the cursor where it was.
void setFieldText(QLineEdit* field, const QString& text);

// Address rows whose octets follow the edit rule (a text that is no number
// counts as 256, anything from 256 becomes 255): every change is stored into
// `target` and `changed` runs.
void bindOctets(const AddressRow& row, Ipv4* target, std::function<void()> changed);

}  // namespace quorva::network::ui
