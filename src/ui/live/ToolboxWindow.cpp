#include "ui/live/ToolboxWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/DeviceLink.h"
#include "live/LiveLog.h"

using namespace Qt::StringLiterals;

namespace quorva {

ToolboxWindow::ToolboxWindow(DeviceLink& link, QWidget* parent) : QDialog(parent), m_link(link) {
    setObjectName(u"TToolboxF"_s);
    setWindowTitle(u"Toolbox"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::Tool, true);
    buildWindow();
    connect(m_presetButton, &QPushButton::clicked, this, &ToolboxWindow::presetTest);
    connect(m_close, &QPushButton::clicked, this, &ToolboxWindow::close);
}

void ToolboxWindow::buildWindow() {
    auto* events = new QGroupBox(u"Event's manuell"_s, this);
    events->setObjectName(u"LMDGroupBox4"_s);
    auto* grid = new QGridLayout(events);
    grid->setHorizontalSpacing(6);
    for (int i = 0; i < live::kManualEvents; ++i) {
        auto* b = new QPushButton(QString::number(i + 1), events);
        b->setObjectName(u"Button%1"_s.arg(i + 1));
        b->setAutoDefault(false);
        b->setFixedSize(32, 28);
        // The frames follow the pointer itself: pressed, released, left. A
        // key cannot hold an event, so the buttons never take the focus and
        // the window does not open with an event one key press away.
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
        auto* p = new QLabel(events);
        p->setObjectName(u"Panel%1"_s.arg(i + 1));
        p->setFixedSize(32, 10);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setAutoFillBackground(true);
        grid->addWidget(b, 0, i, Qt::AlignHCenter);
        grid->addWidget(p, 1, i, Qt::AlignHCenter);
        m_events[std::size_t(i)] = b;
        m_indicators[std::size_t(i)] = p;
        setIndicator(i + 1, kIndicatorGrey);
    }

    auto* preset = new QGroupBox(u"Preset Test"_s, this);
    preset->setObjectName(u"LMDGroupBox1"_s);
    m_dome1 = new QRadioButton(u"Dome 1"_s, preset);
    m_dome1->setObjectName(u"LMDRadioButton2"_s);
    m_dome1->setChecked(true);
    m_dome2 = new QRadioButton(u"Dome 2"_s, preset);
    m_dome2->setObjectName(u"LMDRadioButton1"_s);
    auto* label = new QLabel(u"Preset-Nr (1-99)"_s, preset);
    label->setObjectName(u"Label1"_s);
    m_preset = new QLineEdit(preset);
    m_preset->setObjectName(u"Edit1"_s);
    m_preset->setMaxLength(2);
    m_preset->setFixedWidth(40);
    label->setBuddy(m_preset);
    m_presetButton = new QPushButton(u"->"_s, preset);
    m_presetButton->setObjectName(u"Button7"_s);
    m_presetButton->setAutoDefault(false);
    m_presetButton->setFixedWidth(40);
    auto* presetLayout = new QGridLayout(preset);
    presetLayout->addWidget(m_dome1, 0, 0);
    presetLayout->addWidget(m_dome2, 0, 1, 1, 2);
    presetLayout->addWidget(label, 1, 0);
    presetLayout->addWidget(m_preset, 1, 1);
    presetLayout->addWidget(m_presetButton, 1, 2);

    m_close = new QPushButton(u"schliessen"_s, this);
    m_close->setObjectName(u"LMDSpeedButton6"_s);
    m_close->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(events);
    layout->addWidget(preset);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ToolboxWindow::setIndicator(int button, QRgb colour) {
    QLabel* p = m_indicators[std::size_t(button - 1)];
    QPalette pal = p->palette();
    if (pal.color(QPalette::Window).rgb() == (colour | 0xFF000000u)) return;
    pal.setColor(QPalette::Window, QColor(colour));
    p->setPalette(pal);
}

void ToolboxWindow::send(const Frame& frame) {
    // The device answers neither frame, so nothing waits for a reply and no
    // request flag is set. Without a connection there is nothing to send to;
    // writing would only report a socket error for a frame nobody awaits.
    if (m_link.isConnected()) {
        m_link.sendUnframed(QByteArrayView(frame.data(), qsizetype(frame.size())));
    } else {
        qCDebug(live::lcLive) << "toolbox frame" << frame[header::kCommand]
                              << "not sent: no connection";
    }
}

void ToolboxWindow::eventPressed(int button) {
    setIndicator(button, kIndicatorRed);
    send(live::buildManualEventFrame(live::manualEventMask(button)));
}

void ToolboxWindow::eventReleased(int button) {
    setIndicator(button, kIndicatorGrey);
    send(live::buildManualEventFrame(0));
}

bool ToolboxWindow::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < live::kManualEvents; ++i) {
        if (watched != m_events[std::size_t(i)]) continue;
        const int button = i + 1;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    eventPressed(button);
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    eventReleased(button);
                break;
            case QEvent::Leave:
                // Only the indicator: the release frame still follows from
                // the button, which keeps the pointer while it is held.
                setIndicator(button, kIndicatorGrey);
                break;
            default:
                break;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ToolboxWindow::presetTest() {
    const live::Dome dome = m_dome2->isChecked() ? live::Dome::Two : live::Dome::One;
    send(live::buildPresetTestFrame(dome, live::presetNumberFromText(m_preset->text())));
}

}  // namespace quorva
