/*
 * Builds the information window and refills it each time code shows it. The logo comes from the
 * program folder or a painted fallback, and the version and system lines are filled, with a
 * placeholder for the temperature. If the link is connected at that moment, a single-shot timer
 * later sends one temperature request frame. The reply comes back through
 * DeviceLink::temperatureReceived and replaces the placeholder. Hiding stops the timer, so a
 * dialog closed before the delay runs out sends nothing.
 */
#include "ui/i18n/InfoDialog.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "i18n/InfoTexts.h"
#include "setup/SetupData.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {

namespace {

using widgets::label;

// Wraps one widget in a named group box with a vertical layout.
QGroupBox* group(const QString& name, const QString& title, QWidget* inner, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* l = new QVBoxLayout(g);
    l->addWidget(inner);
    return g;
}

// The logo the dialog shows when the program folder has none of its own.
QPixmap builtInLogo() {
    // A 96 by 96 dark blue square with the maker's name centred in bold white.
    QPixmap p(96, 96);
    p.fill(QColor(0x1f, 0x3a, 0x68));
    QPainter painter(&p);
    painter.setPen(Qt::white);
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(18);
    painter.setFont(f);
    painter.drawText(p.rect(), Qt::AlignCenter, u"KORVEL"_s);
    return p;
}

}  // namespace

InfoDialog::InfoDialog(DeviceLink& link, QString programFolder, int temperatureDelayMs,
                       QWidget* parent)
    : QDialog(parent), m_link(link), m_programFolder(std::move(programFolder)) {
    setObjectName(u"TInfoF"_s);
    setWindowTitle(u"Information"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Single-shot, so each showing asks at most once.
    m_timer.setSingleShot(true);
    m_timer.setInterval(temperatureDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &InfoDialog::requestTemperature);
    // Kept so the fallback can be put back on each showing when the logo file is missing.
    m_builtInLogo = builtInLogo();
    buildWindow();
    connect(m_close, &QPushButton::clicked, this, &InfoDialog::close);
    connect(&m_link, &DeviceLink::temperatureReceived, this,
            [this](int degrees) { m_temperature->setText(i18n::temperatureLabel(degrees)); });
}

void InfoDialog::buildWindow() {
    m_logo = label(u"Image2"_s, {}, this);
    m_logo->setPixmap(m_builtInLogo);
    auto* name = label(u"LMDLabel1"_s, u"QUORVA"_s, this);
    QFont big = name->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    name->setFont(big);
    auto* longName =
        label(u"LMDLabel3"_s, u"Konfigurations- und Überwachungsprogramm für den KVT"_s, this);
    longName->setWordWrap(true);
    auto* heading = new QVBoxLayout;
    heading->addWidget(name);
    heading->addWidget(longName);
    heading->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_logo, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    m_version = label(u"LMDLabel2"_s, {}, this);
    auto* maker = label(u"LMDLabel4"_s, u"KORVEL"_s, this);
    m_system = label(u"LMDLabel5"_s, {}, this);
    m_system->setWordWrap(true);
    m_temperature = label(u"LMDLabel6"_s, i18n::temperatureLabel(std::nullopt), this);

    auto* row = new QHBoxLayout;
    row->addWidget(group(u"LMDGroupBox3"_s, u"Release"_s, m_version, this), 1);
    row->addWidget(group(u"LMDGroupBox1"_s, u"Hersteller"_s, maker, this), 1);
    row->addWidget(group(u"LMDGroupBox4"_s, u"Temperatur"_s, m_temperature, this), 1);

    m_close = new QPushButton(u"Schliessen"_s, this);
    m_close->setObjectName(u"LMDSpeedButton1"_s);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);
    body->addLayout(top);
    body->addLayout(row);
    body->addWidget(group(u"LMDGroupBox2"_s, u"Systeminfo"_s, m_system, this));
    body->addLayout(bottom);
    setMinimumWidth(420);
}

void InfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events from the window system skip the refill and do not ask again.
    if (event->spontaneous()) return;
    const QString logoPath = i18n::logoFilePath(m_programFolder);
    QPixmap logo;
    // A logo file that exists but fails to load also falls back to the built-in logo.
    if (QFileInfo::exists(logoPath) && logo.load(logoPath))
        m_logo->setPixmap(logo);
    else
        m_logo->setPixmap(m_builtInLogo);
    m_version->setText(i18n::versionLabel(kImageVersion));
    m_system->setText(i18n::systemLine());
    // Reset so a reading from an earlier showing is not shown as current.
    m_temperature->setText(i18n::temperatureLabel(std::nullopt));
    // When not connected, no request is scheduled and the placeholder stays.
    if (m_link.isConnected()) m_timer.start();
}

void InfoDialog::hideEvent(QHideEvent* event) {
    // Stopping before the base handler drops a request that has not been sent yet.
    m_timer.stop();
    QDialog::hideEvent(event);
}

void InfoDialog::requestTemperature() {
    m_timer.stop();
    // The connection may have gone in the meantime; nothing is sent then.
    if (!m_link.isConnected()) return;
    m_link.prepareFrame(i18n::buildTemperatureFrame());
    // The pending flag is set after the frame is prepared and before the full kFrameSize bytes are
    // sent.
    m_link.pending().pendingTemperature = true;
    m_link.sendFrame(int(kFrameSize));
}

}  // namespace quorva
