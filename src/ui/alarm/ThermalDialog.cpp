#include "ui/alarm/ThermalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/ThermalRules.h"

using namespace Qt::StringLiterals;

namespace quorva {

ThermalDialog::ThermalDialog(SetupData& setup, QWidget* parent) : QDialog(parent), m_data(setup) {
    setObjectName(u"TThermalF"_s);
    setWindowTitle(u"Wärmebildkamera"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();
}

void ThermalDialog::buildWindow() {
    auto* top = new QVBoxLayout(this);
    m_active = new QCheckBox(u"aktiv"_s, this);
    m_active->setObjectName(u"LMDCheckBox1"_s);
    top->addWidget(m_active);

    m_maker = new QGroupBox(u"Hersteller"_s, this);
    m_maker->setObjectName(u"LMDGroupBox2"_s);
    auto* makerLayout = new QGridLayout(m_maker);
    m_makerList = new QComboBox(m_maker);
    m_makerList->setObjectName(u"ComboBox1"_s);
    m_makerList->addItems({u"-"_s, u"Flir"_s});
    auto* suppressionLabel = new QLabel(u"Alarmunterdrückung"_s, m_maker);
    suppressionLabel->setObjectName(u"LMDSimpleLabel2"_s);
    m_suppressionList = new QComboBox(m_maker);
    m_suppressionList->setObjectName(u"ComboBox2"_s);
    for (int s : alarm::kSuppressionSeconds) m_suppressionList->addItem(u"%1 sec"_s.arg(s));
    suppressionLabel->setBuddy(m_suppressionList);
    makerLayout->addWidget(m_makerList, 0, 0, 1, 2);
    makerLayout->addWidget(suppressionLabel, 1, 0);
    makerLayout->addWidget(m_suppressionList, 1, 1);
    top->addWidget(m_maker);

    m_ffc = new QGroupBox(u"Flir FFC - Control"_s, this);
    m_ffc->setObjectName(u"LMDGroupBox3"_s);
    auto* ffcLayout = new QHBoxLayout(m_ffc);
    m_ffcOn = new QCheckBox(u"an"_s, m_ffc);
    m_ffcOn->setObjectName(u"LMDCheckBox2"_s);
    m_intervalList = new QComboBox(m_ffc);
    m_intervalList->setObjectName(u"ComboBox3"_s);
    m_intervalList->addItem(u"Auto"_s);
    for (int m = 1; m < alarm::kFfcIntervals; ++m) m_intervalList->addItem(u"%1 min"_s.arg(m));
    ffcLayout->addWidget(m_ffcOn);
    ffcLayout->addWidget(m_intervalList, 1);
    top->addWidget(m_ffc);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = add(u"LMDSpeedButton6"_s, u"OK"_s);
    QPushButton* apply = add(u"LMDSpeedButton7"_s, u"Übernehmen"_s);
    QPushButton* cancel = add(u"LMDSpeedButton8"_s, u"Abbruch"_s);
    top->addLayout(buttons);

    connect(m_active, &QCheckBox::toggled, this, &ThermalDialog::activeToggled);
    connect(m_makerList, &QComboBox::activated, this, [this](int i) { m_copy.thermalMaker = i; });
    connect(m_suppressionList, &QComboBox::activated, this,
            [this](int i) { m_copy.thermalAlarmSuppression = i; });
    connect(m_intervalList, &QComboBox::activated, this,
            [this](int i) { m_copy.ffcInterval = static_cast<std::uint8_t>(i); });
    connect(m_ffcOn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing) return;
        m_copy.ffcControlOn = on ? 1 : 0;
        m_intervalList->setEnabled(on);
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        this->apply();
        accept();
    });
    connect(apply, &QPushButton::clicked, this, &ThermalDialog::apply);
    connect(cancel, &QPushButton::clicked, this, &ThermalDialog::reject);
    // The tool bar image followed the box; closing without writing (also by
    // Escape or the window's close box) puts it back in line with the setup.
    connect(this, &QDialog::rejected, this,
            [this] { Q_EMIT thermalImageChanged(alarm::thermalImage(m_data.global)); });
}

void ThermalDialog::showEvent(QShowEvent* event) {
    m_copy = m_data.global;
    refresh();
    QDialog::showEvent(event);
}

void ThermalDialog::refresh() {
    const alarm::ThermalView v = alarm::thermalView(m_copy);
    m_refreshing = true;
    m_active->setChecked(v.active);
    m_maker->setEnabled(v.groupsEnabled);
    m_ffc->setEnabled(v.groupsEnabled);
    m_makerList->setCurrentIndex(v.maker);
    m_suppressionList->setCurrentIndex(v.suppression);
    m_ffcOn->setChecked(v.ffcOn);
    m_intervalList->setEnabled(v.intervalEnabled);
    m_intervalList->setCurrentIndex(v.interval);
    m_refreshing = false;
    Q_EMIT thermalImageChanged(v.image);
}

void ThermalDialog::activeToggled(bool on) {
    if (m_refreshing) return;
    alarm::setThermalActive(m_copy, on);
    m_maker->setEnabled(on);
    m_ffc->setEnabled(on);
    if (!on) {
        m_makerList->setCurrentIndex(-1);
        m_suppressionList->setCurrentIndex(-1);
    }
    Q_EMIT thermalImageChanged(alarm::thermalImage(m_copy));
}

void ThermalDialog::apply() {
    m_data.global = m_copy;
    Q_EMIT thermalImageChanged(alarm::thermalImage(m_data.global));
}

}  // namespace quorva
