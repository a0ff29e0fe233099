/*
 * Frameless, always-on-top progress window for a device request, driven entirely by DeviceLink
 * signals. The link pushes caption and status texts, which m_texts turns into strings, as well as
 * the status colour, progress range and value, and a close request. startTransfer shows it
 * application-modal without blocking; each programmatic showing centres it on the owner window and
 * then, from the event loop, asks the link to start its pending request. A red border is painted
 * over the grey background, and the layout margins keep the children inside it.
 */
#include "ui/link/TransferDialog.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

constexpr int kFrameWidth = 2;

}  // namespace

TransferDialog::TransferDialog(DeviceLink& link, const i18n::MessageTable& messages,
                               const i18n::MessageTable& mainMessages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_link(link),
      m_texts{&mainMessages, &messages, nullptr} {
    setObjectName(u"TSendF"_s);
    // kWidth and kHeight are declared outside this file.
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);

    m_caption = new QLabel(this);
    m_caption->setObjectName(u"CaptionLine"_s);
    m_caption->setAlignment(Qt::AlignCenter);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    QPalette white = m_caption->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_caption->setPalette(white);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"Fortschritt"_s);
    // Range 0..1 at value 0 shows 0% instead of the busy animation Qt draws for a 0..0 range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setFormat(u"Fortschritt %p%"_s);

    m_close = new QPushButton(u"Schließen"_s, this);
    m_close->setObjectName(u"LMDSpeedButton1"_s);
    m_close->setAutoDefault(false);
    m_close->setMinimumWidth(100);
    // The close button is the only control; the link can also close the dialog through
    // closeByLink.
    connect(m_close, &QPushButton::clicked, this, &TransferDialog::close);

    // The status bar has a single panel: a sunken light strip along the bottom.
    m_status = new QLabel(this);
    m_status->setObjectName(u"StatusPanel0"_s);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_status->setContentsMargins(4, 0, 4, 0);
    m_status->setFixedHeight(22);
    m_status->setAutoFillBackground(true);
    QPalette bar = m_status->palette();
    bar.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    m_status->setPalette(bar);

    m_caption->setFixedHeight(22);
    m_progress->setFixedHeight(22);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_close);
    buttonRow->addStretch();

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(10, 8, 10, 8);
    inner->setSpacing(8);
    inner->addWidget(m_caption);
    inner->addWidget(m_progress);
    inner->addLayout(buttonRow);
    inner->addStretch();

    auto* outer = new QVBoxLayout(this);
    // Margins equal to the border width keep the children from covering the red frame painted in
    // paintEvent.
    outer->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    outer->setSpacing(0);
    outer->addLayout(inner, 1);
    outer->addWidget(m_status);

    connect(&m_link, &DeviceLink::transferCaption, this,
            [this](const LinkText& t) { m_caption->setText(m_texts.text(t)); });
    connect(&m_link, &DeviceLink::transferStatusText, this,
            [this](const LinkText& t) { m_status->setText(m_texts.text(t)); });
    connect(&m_link, &DeviceLink::transferStatusColour, this, &TransferDialog::setStatusColour);
    connect(&m_link, &DeviceLink::progressRange, this,
            [this](int maximum) { m_progress->setRange(0, std::max(maximum, 1)); });
    connect(&m_link, &DeviceLink::progressValue, this,
            [this](int value) { m_progress->setValue(std::min(value, m_progress->maximum())); });
    connect(&m_link, &DeviceLink::transferDialogClose, this, &TransferDialog::closeByLink);
    // Starts with black status text and records it in m_statusColour.
    setStatusColour(StatusColour::Black);
}

void TransferDialog::startTransfer() {
    // Modality is set before show so the window blocks the rest of the application while the
    // caller returns at once.
    setWindowModality(Qt::ApplicationModal);
    show();
}

QString TransferDialog::captionText() const {
    return m_caption->text();
}

QString TransferDialog::statusText() const {
    return m_status->text();
}

// Stores the colour and repaints the status text in statusQColor's colour.
void TransferDialog::setStatusColour(StatusColour colour) {
    m_statusColour = colour;
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, statusQColor(colour));
    m_status->setPalette(pal);
}

void TransferDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows Qt raises by itself, such as a restore after minimising, neither recentre nor start a
    // second request.
    if (event->spontaneous()) return;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
    // The request starts after show() has returned: the link may answer at
    // once (not connected) by closing the dialog, and a dialog closed inside
    // its own show would leave exec() waiting for ever.
    QTimer::singleShot(0, this, [this] {
        // The visibility check drops the start when the dialog closed before the event loop got
        // back here.
        if (isVisible()) m_link.startPendingRequest();
    });
}

void TransferDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    QPen pen(Qt::red);
    pen.setWidth(kFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The pen is centred on the path, so insetting by half its width keeps the whole 2-pixel line
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0,
                                       -kFrameWidth / 2.0));
}

void TransferDialog::closeByLink() {
    // Ignored while hidden, so a close request for a transfer that is not showing has no effect.
    if (isVisible()) close();
}

void TransferDialog::done(int result) {
    // Clearing the status strip here means the next showing starts without the last transfer's
    // message.
    m_status->clear();
    QDialog::done(result);
}

}  // namespace quorva
