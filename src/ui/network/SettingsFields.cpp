/*
 * Builds the small widgets of the settings pages and binds a row of four octet fields to an Ipv4
 * value.
 */
#include "ui/network/SettingsFields.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "network/DeviceSettings.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::network::ui {

void AddressRow::show(const Ipv4& a) const {
    // setFieldText leaves octets whose text is unchanged as they are, so the cursor in the field
    // being typed in stays put.
    for (std::size_t i = 0; i < 4; ++i) setFieldText(fields[i], QString::number(a[i]));
}

std::array<QString, 4> AddressRow::texts() const {
    return {fields[0]->text(), fields[1]->text(), fields[2]->text(), fields[3]->text()};
}

QLineEdit* digitField(QWidget* parent, const QString& name, int digits, int width) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setMaxLength(digits);
    f->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,%1}"_s.arg(digits)), f));
    f->setFixedWidth(width);
    f->setAlignment(Qt::AlignCenter);
    return f;
}

AddressRow addressRow(QWidget* parent, const std::array<QString, 4>& names) {
    AddressRow r;
    r.row = new QWidget(parent);
    auto* l = new QHBoxLayout(r.row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    for (std::size_t i = 0; i < 4; ++i) {
        // The dot goes before every field but the first, giving three dots in total.
        if (i) l->addWidget(new QLabel(u"."_s, r.row));
        r.fields[i] = digitField(r.row, names[i], 3, 36);
        l->addWidget(r.fields[i]);
    }
    l->addStretch();
    return r;
}

QLabel* caption(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QGroupBox* group(QWidget* parent, const QString& name, const QString& title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

SendReadRow sendReadRow(QWidget* page, const QString& sendText, const QString& sendName,
                        const QString& readText, const QString& readName) {
    SendReadRow r;
    // Neither takes Enter: a key press in a field must never send the values
    // on screen, which may be placeholders that were never read.
    r.send = widgets::button(sendName, sendText, page);
    r.read = widgets::button(readName, readText, page);
    r.row = new QHBoxLayout;
    r.row->addWidget(r.send);
    r.row->addWidget(r.read);
    r.row->addStretch();
    return r;
}

void setFieldText(QLineEdit* field, const QString& text) {
    // Returning early keeps the cursor untouched when nothing changes.
    if (field->text() == text) return;
    const int cursor = field->cursorPosition();
    field->setText(text);
    // The cursor is clamped to the new length: a cursor at 3 with the new text "5" lands at 1.
    field->setCursorPosition(std::min<int>(cursor, int(text.size())));
}

void bindOctets(const AddressRow& row, Ipv4* target, std::function<void()> changed) {
    for (std::size_t i = 0; i < 4; ++i) {
        QLineEdit* f = row.fields[i];
        // The row is captured by value, since its four pointers outlive the caller's struct. The
        // connection's context is the field, so it ends when the field is destroyed. row.show then
        // rewrites all four fields from target, so the typed field shows the stored value, for
        // example "255" after typing "300".
        QObject::connect(f, &QLineEdit::textEdited, f, [f, i, target, changed, row] {
            (*target)[i] = std::uint8_t(octetFieldValue(f->text()));
            row.show(*target);
            if (changed) changed();
        });
    }
}

}  // namespace quorva::network::ui
