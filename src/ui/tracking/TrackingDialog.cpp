#include "ui/tracking/TrackingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

#include "core/Text.h"
#include "ui/common/NamedWidgets.h"
#include "ui/tracking/ZoneMap.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

using widgets::button;
using widgets::label;

constexpr int kMinDistance = 5;
constexpr int kMaxDistance = 40;

QLineEdit* digitsEdit(const QString& name, int maxLength, int width, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setFixedWidth(width);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), e));
    return e;
}

}  // namespace

TrackingDialog::TrackingDialog(SetupData& setup, QWidget* parent) : QDialog(parent), m_data(setup) {
    setObjectName(u"TTrackF"_s);
    setWindowTitle(u"Tracking"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();
}

void TrackingDialog::buildWindow() {
    auto* top = new QHBoxLayout(this);
    m_map = new tracking::ZoneMap(m_data.global, this);
    m_map->setObjectName(u"ZoneMap"_s);
    top->addWidget(m_map, 0, Qt::AlignTop);
    connect(m_map, &tracking::ZoneMap::zoneClicked, this, &TrackingDialog::zoneClicked);

    auto* side = new QVBoxLayout;
    top->addLayout(side);
    m_active = new QCheckBox(u"aktiv"_s, this);
    m_active->setObjectName(u"LMDCheckBox26"_s);
    side->addWidget(m_active);
    connect(m_active, &QCheckBox::toggled, this, &TrackingDialog::activeToggled);

    m_control = new QGroupBox(u"Steuerung"_s, this);
    m_control->setObjectName(u"LMDGroupBox9"_s);
    auto* controlLayout = new QHBoxLayout(m_control);
    m_alarmDependent = new QCheckBox(u"Alarm abhängig"_s, m_control);
    m_alarmDependent->setObjectName(u"LMDCheckBox3"_s);
    m_viewButton = button(u"LMDSpeedButton6"_s, u"IP Einstellungen"_s, m_control);
    controlLayout->addWidget(m_alarmDependent);
    controlLayout->addWidget(m_viewButton);
    side->addWidget(m_control);
    connect(m_viewButton, &QPushButton::clicked, this, &TrackingDialog::toggleView);

    m_typeGroup = new QGroupBox(u"DOME - Typ"_s, this);
    m_typeGroup->setObjectName(u"LMDGroupBox4"_s);
    auto* typeLayout = new QHBoxLayout(m_typeGroup);
    m_domeType = new QComboBox(m_typeGroup);
    m_domeType->setObjectName(u"ComboBox1"_s);
    m_domeType->addItems(tracking::domeTypeNames());
    typeLayout->addWidget(m_domeType);
    side->addWidget(m_typeGroup);

    side->addWidget(buildTrackingView());
    for (int d = 0; d < tracking::kDomes; ++d) {
        buildDomeGroup(d, this);
        side->addWidget(m_domeControls[std::size_t(d)].group);
        m_domeControls[std::size_t(d)].group->hide();
    }
    side->addStretch();
    QPushButton* close = button(u"LMDSpeedButton5"_s, u"Übernehmen && Schließen"_s, this);
    side->addWidget(close);
    connect(close, &QPushButton::clicked, this, &TrackingDialog::applyAndClose);
}

QWidget* TrackingDialog::buildTrackingView() {
    auto* view = new QWidget(this);
    auto* v = new QVBoxLayout(view);
    v->setContentsMargins(0, 0, 0, 0);

    m_modeGroup = new QGroupBox(u"Tracking Mode"_s, view);
    m_modeGroup->setObjectName(u"LMDGroupBox3"_s);
    auto* modeLayout = new QVBoxLayout(m_modeGroup);
    const QString modeTexts[3] = {u"Track first Object"_s, u"Track last Object"_s, u"Zoom out"_s};
    for (int i = 0; i < 3; ++i) {
        m_modes[std::size_t(i)] = new QRadioButton(modeTexts[i], m_modeGroup);
        m_modes[std::size_t(i)]->setObjectName(u"LMDRadioButton%1"_s.arg(i + 1));
        modeLayout->addWidget(m_modes[std::size_t(i)]);
        connect(m_modes[std::size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (on) modeChanged();
        });
    }
    v->addWidget(m_modeGroup);

    m_distanceGroup = new QGroupBox(u"Objektabstand"_s, view);
    m_distanceGroup->setObjectName(u"LMDGroupBox8"_s);
    auto* distanceLayout = new QGridLayout(m_distanceGroup);
    m_distance = new QSlider(Qt::Horizontal, m_distanceGroup);
    m_distance->setObjectName(u"TrackBar1"_s);
    m_distance->setRange(kMinDistance, kMaxDistance);
    distanceLayout->addWidget(m_distance, 0, 0, 1, 2);
    distanceLayout->addWidget(label(u"Label3"_s, u"kurz"_s, m_distanceGroup), 1, 0, Qt::AlignLeft);
    distanceLayout->addWidget(label(u"Label10"_s, u"lang"_s, m_distanceGroup), 1, 1,
                              Qt::AlignRight);
    v->addWidget(m_distanceGroup);
    connect(m_distance, &QSlider::valueChanged, this, [this] { updatePreview(); });

    m_domeGroup = new QGroupBox(u"DOME"_s, view);
    m_domeGroup->setObjectName(u"LMDGroupBox7"_s);
    auto* domeLayout = new QHBoxLayout(m_domeGroup);
    for (int d = 0; d < 2; ++d) {
        m_domes[std::size_t(d)] = new QRadioButton(QString::number(d + 1), m_domeGroup);
        m_domes[std::size_t(d)]->setObjectName(u"LMDRadioButton%1"_s.arg(d + 4));
        domeLayout->addWidget(m_domes[std::size_t(d)]);
        connect(m_domes[std::size_t(d)], &QRadioButton::clicked, this,
                [this, d] { selectDome(d); });
    }
    v->addWidget(m_domeGroup);

    m_homeGroup = new QGroupBox(u"Homeposition"_s, view);
    m_homeGroup->setObjectName(u"LMDGroupBox1"_s);
    auto* homeLayout = new QGridLayout(m_homeGroup);
    m_preset = digitsEdit(u"Edit1"_s, 3, 50, m_homeGroup);
    m_time = new QComboBox(m_homeGroup);
    m_time->setObjectName(u"ComboBox2"_s);
    m_time->addItems(tracking::homeTimeNames());
    homeLayout->addWidget(label(u"Label1"_s, u"Preset"_s, m_homeGroup), 0, 0);
    homeLayout->addWidget(m_preset, 0, 1);
    homeLayout->addWidget(label(u"Label2"_s, u"Zeit"_s, m_homeGroup), 1, 0);
    homeLayout->addWidget(m_time, 1, 1);
    v->addWidget(m_homeGroup);
    connect(m_preset, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        const int value = tracking::homePresetFromText(text, m_homePreset[std::size_t(m_dome)]);
        m_homePreset[std::size_t(m_dome)] = value;
        if (QString::number(value) != text) m_preset->setText(QString::number(value));
    });
    connect(m_preset, &QLineEdit::editingFinished, this, [this] {
        if (m_preset->text().isEmpty())
            m_preset->setText(QString::number(m_homePreset[std::size_t(m_dome)]));
    });
    connect(m_time, &QComboBox::activated, this,
            [this](int i) { m_homeTime[std::size_t(m_dome)] = i; });

    m_entryGroup = new QGroupBox(u"Positionsauswahl"_s, view);
    m_entryGroup->setObjectName(u"LMDGroupBox2"_s);
    auto* entryLayout = new QGridLayout(m_entryGroup);
    m_entryField = new QLineEdit(m_entryGroup);
    m_entryField->setObjectName(u"Edit2"_s);
    m_entryField->setReadOnly(true);
    m_entryField->setAlignment(Qt::AlignCenter);
    entryLayout->addWidget(m_entryField, 0, 0, 1, 3);
    for (int d = 0; d < 10; ++d) {
        QPushButton* b = button(u"DigitButton%1"_s.arg(d), QString::number(d), m_entryGroup);
        b->setFixedWidth(36);
        const int row = d == 0 ? 4 : 1 + (9 - d) / 3;
        const int col = d == 0 ? 1 : (d - 1) % 3;
        entryLayout->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, [this, d] { digit(d); });
    }
    QPushButton* clear = button(u"LMDSpeedButton14"_s, u"Clear"_s, m_entryGroup);
    entryLayout->addWidget(clear, 4, 2);
    connect(clear, &QPushButton::clicked, this, &TrackingDialog::clearEntry);
    v->addWidget(m_entryGroup);
    showEntry();
    return view;
}

void TrackingDialog::buildDomeGroup(int dome, QWidget* parent) {
    DomeControls& c = m_domeControls[std::size_t(dome)];
    c.group = new QGroupBox(u"DOME %1"_s.arg(dome + 1), parent);
    c.group->setObjectName(u"LMDGroupBox%1"_s.arg(5 + dome));
    auto* g = new QGridLayout(c.group);
    g->addWidget(label(dome == 0 ? u"Label4"_s : u"Label7"_s, u"DOME IP:"_s, c.group), 0, 0);
    auto* ipRow = new QHBoxLayout;
    for (int k = 0; k < 4; ++k) {
        QLineEdit* e = digitsEdit(u"IpEdit%1_%2"_s.arg(dome + 1).arg(k + 1), 3, 40, c.group);
        c.ip[std::size_t(k)] = e;
        ipRow->addWidget(e);
        // An empty or too large octet reads as 255.
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(QString::number(tracking::octetFromText(e->text()))); });
    }
    g->addLayout(ipRow, 0, 1);
    g->addWidget(label(dome == 0 ? u"Label11"_s : u"Label12"_s, u"Port:"_s, c.group), 1, 0);
    c.port = digitsEdit(u"PortEdit%1"_s.arg(dome + 1), 5, 60, c.group);
    connect(c.port, &QLineEdit::textEdited, this, [port = c.port](const QString& text) {
        if (text.toLongLong() > 65535) port->setText(u"65535"_s);
    });
    g->addWidget(c.port, 1, 1, Qt::AlignLeft);
    c.login = new QCheckBox(u"Login"_s, c.group);
    c.login->setObjectName(u"LMDCheckBox%1"_s.arg(dome + 1));
    g->addWidget(c.login, 2, 0, 1, 2);
    g->addWidget(label(dome == 0 ? u"Label5"_s : u"Label8"_s, u"Benutzername:"_s, c.group), 3, 0);
    c.user = new QLineEdit(c.group);
    c.user->setObjectName(u"UserEdit%1"_s.arg(dome + 1));
    c.user->setMaxLength(tracking::kDomeNameMax);
    g->addWidget(c.user, 3, 1);
    g->addWidget(label(dome == 0 ? u"Label6"_s : u"Label9"_s, u"Passwort:"_s, c.group), 4, 0);
    c.password = new QLineEdit(c.group);
    c.password->setObjectName(u"PasswordEdit%1"_s.arg(dome + 1));
    c.password->setMaxLength(tracking::kDomeNameMax);
    c.password->setEchoMode(QLineEdit::Password);
    g->addWidget(c.password, 4, 1);
}

void TrackingDialog::showEvent(QShowEvent* event) {
    load();
    QDialog::showEvent(event);
}

void TrackingDialog::load() {
    const GlobalBlock& g = m_data.global;
    m_loading = true;
    m_active->setChecked(g.trackingActive == 1);
    m_alarmDependent->setChecked(g.trackingAlarmDependent == 1);
    m_domeType->setCurrentIndex(g.domeType < tracking::kDomeTypeCount ? g.domeType : 0);
    m_modes[std::size_t(g.trackingMode <= 2 ? g.trackingMode : 0)]->setChecked(true);
    m_distance->setValue(std::clamp<int>(g.zoomDistance, kMinDistance, kMaxDistance));
    for (int d = 0; d < tracking::kDomes; ++d) {
        const auto i = std::size_t(d);
        m_homePreset[i] = g.homePosition[2 * d];
        m_homeTime[i] = tracking::homeTimeIndex(g.homePosition[2 * d + 1], m_homeTime[i]);
        const tracking::DomeAccess a = tracking::readDome(g, d);
        DomeControls& c = m_domeControls[i];
        for (int k = 0; k < 4; ++k)
            c.ip[std::size_t(k)]->setText(QString::number(a.ip[std::size_t(k)]));
        c.port->setText(QString::number(tracking::domePort(g, d)));
        c.login->setChecked(a.login);
        c.user->setText(fromWin1252(a.user));
        c.password->setText(fromWin1252(a.password));
    }
    m_loading = false;
    if (m_pictureSource) m_map->setPicture(m_pictureSource());
    if (m_accessView) toggleView();
    selectDome(0);
    modeChanged();
    updateEnabled();
}

void TrackingDialog::activeToggled(bool on) {
    if (m_loading) return;
    m_data.global.trackingActive = on ? 1 : 0;
    if (!on && m_accessView) toggleView();
    updateEnabled();
}

void TrackingDialog::updateEnabled() {
    const bool on = m_active->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_control), static_cast<QWidget*>(m_typeGroup),
                       static_cast<QWidget*>(m_modeGroup), static_cast<QWidget*>(m_domeGroup),
                       static_cast<QWidget*>(m_homeGroup), static_cast<QWidget*>(m_entryGroup),
                       static_cast<QWidget*>(m_domeControls[0].group),
                       static_cast<QWidget*>(m_domeControls[1].group)})
        w->setEnabled(on);
    m_distanceGroup->setEnabled(on && m_modes[tracking::ZoomOut]->isChecked());
}

void TrackingDialog::modeChanged() {
    updateEnabled();
    updatePreview();
}

void TrackingDialog::updatePreview() {
    if (!m_modes[tracking::ZoomOut]->isChecked()) {
        m_map->setPreview({});
        return;
    }
    m_map->setPreview(
        tracking::zoomPreview(m_data.setups[0].banks[0].mainArea[0], m_distance->value()));
}

void TrackingDialog::digit(int d) {
    m_entry.digit(d);
    showEntry();
}

void TrackingDialog::clearEntry() {
    m_entry.clear();
    showEntry();
}

void TrackingDialog::showEntry() {
    m_entryField->setText(m_entry.number() == 0 ? u"Löschen"_s : m_entry.digits());
    m_map->update();
}

void TrackingDialog::zoneClicked(int zone) {
    tracking::assignZone(m_data.global, zone, m_entry.number(), m_dome);
    m_map->update();
}

void TrackingDialog::selectDome(int dome) {
    m_dome = dome == 1 ? 1 : 0;
    m_domes[std::size_t(m_dome)]->setChecked(true);
    clearEntry();
    showHome();
}

void TrackingDialog::showHome() {
    m_preset->setText(QString::number(m_homePreset[std::size_t(m_dome)]));
    m_time->setCurrentIndex(m_homeTime[std::size_t(m_dome)]);
}

void TrackingDialog::toggleView() {
    m_accessView = !m_accessView;
    for (QWidget* w : {static_cast<QWidget*>(m_homeGroup), static_cast<QWidget*>(m_entryGroup),
                       static_cast<QWidget*>(m_modeGroup), static_cast<QWidget*>(m_domeGroup),
                       static_cast<QWidget*>(m_distanceGroup)})
        w->setVisible(!m_accessView);
    for (DomeControls& c : m_domeControls) c.group->setVisible(m_accessView);
    // These two captions are fixed; the language file does not give them.
    m_viewButton->setText(m_accessView ? u"Tracking Einstellungen"_s : u"IP Einstellungen"_s);
}

void TrackingDialog::applyAndClose() {
    GlobalBlock& g = m_data.global;
    g.trackingActive = m_active->isChecked() ? 1 : 0;
    g.trackingAlarmDependent = m_alarmDependent->isChecked() ? 1 : 0;
    g.domeType = static_cast<std::uint8_t>(std::max(0, m_domeType->currentIndex()));
    for (int d = 0; d < tracking::kDomes; ++d) {
        const auto i = std::size_t(d);
        const DomeControls& c = m_domeControls[i];
        tracking::DomeAccess a;
        for (int k = 0; k < 4; ++k)
            a.ip[std::size_t(k)] =
                static_cast<std::uint8_t>(tracking::octetFromText(c.ip[std::size_t(k)]->text()));
        a.login = c.login->isChecked();
        a.user = toWin1252(c.user->text());
        a.password = toWin1252(c.password->text());
        tracking::writeDome(g, d, a);
        g.homePosition[2 * d] = static_cast<std::uint8_t>(m_homePreset[i]);
        g.homePosition[2 * d + 1] =
            static_cast<std::uint8_t>(tracking::kHomeTimes[std::size_t(m_homeTime[i])]);
        tracking::setDomePort(g, d, tracking::domePortFromText(c.port->text()));
    }
    for (int m = 0; m < 3; ++m)
        if (m_modes[std::size_t(m)]->isChecked()) g.trackingMode = static_cast<std::uint8_t>(m);
    g.zoomDistance = static_cast<std::uint8_t>(m_distance->value());
    accept();
}

}  // namespace quorva
