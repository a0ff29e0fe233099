#include "ui/network/MonitoringPage.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::network::ui {
namespace {

// The running text moves by one character at this pace; it is decoration,
// not a wait.
constexpr int kTickerStepMs = 150;
constexpr int kColumnWidths[6] = {23, 50, 95, 120, 95, 50};

}  // namespace

MonitoringPage::MonitoringPage(MonitoringSettings& settings, QWidget* parent)
    : QWidget(parent), m_s(settings) {
    setObjectName(u"LMDTabSheet2"_s);

    QGroupBox* ip = group(this, u"LMDGroupBox8"_s, u"IP-Parameter"_s);
    m_camera = addressRow(
        ip, {u"LMDMaskEdit25"_s, u"LMDMaskEdit26"_s, u"LMDMaskEdit27"_s, u"LMDMaskEdit28"_s});
    m_recorder = addressRow(
        ip, {u"LMDMaskEdit29"_s, u"LMDMaskEdit30"_s, u"LMDMaskEdit31"_s, u"LMDMaskEdit32"_s});
    auto* ig = new QGridLayout(ip);
    ig->addWidget(caption(ip, u"LMDSimpleLabel30"_s, u"Kamera - IP (Source) :"_s), 0, 0);
    ig->addWidget(m_camera.row, 0, 1);
    ig->addWidget(caption(ip, u"LMDSimpleLabel31"_s, u"Target - IP (DVR):"_s), 1, 0);
    ig->addWidget(m_recorder.row, 1, 1);

    const SendReadRow buttons = sendReadRow(this, u"Settings senden"_s, u"LMDSpeedButton8"_s,
                                            u"Daten auslesen"_s, u"LMDSpeedButton9"_s);
    m_send = buttons.send;
    m_read = buttons.read;

    QGroupBox* scan = group(this, u"LMDGroupBox9"_s, u"Camera Scan"_s);
    m_scan = widgets::button(u"LMDSpeedButton10"_s, u"Scan"_s, scan);
    m_ticker = new QLabel(scan);
    m_ticker->setObjectName(u"LMDScrollText1"_s);
    m_ticker->setMinimumWidth(200);
    m_ticker->setStyleSheet(u"color: #000080; font-weight: bold"_s);
    m_ticker->hide();
    m_grid = new QTableWidget(kScanEntries, 6, scan);
    m_grid->setObjectName(u"StringGrid2"_s);
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    int width = 4;
    for (int c = 0; c < 6; ++c) {
        m_grid->setColumnWidth(c, kColumnWidths[c]);
        width += kColumnWidths[c];
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumWidth(width + 10);
    m_grid->setFixedHeight(20 * kScanEntries + 28);
    for (int r = 0; r < kScanEntries; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setBackground(palette().button());
        m_grid->setItem(r, 0, number);
    }
    clearGrid();
    auto* sl = new QGridLayout(scan);
    sl->addWidget(m_scan, 0, 0);
    sl->addWidget(m_ticker, 0, 1);
    sl->addWidget(m_grid, 1, 0, 1, 3);
    sl->setColumnStretch(2, 1);
    sl->setRowStretch(2, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(ip);
    left->addLayout(buttons.row);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(scan, 1);

    bindOctets(m_camera, &m_s.camera, [this] {
        refresh();
        Q_EMIT cameraAddressChanged();
    });
    bindOctets(m_recorder, &m_s.recorder, [this] { refresh(); });
    m_tickerTimer.setInterval(kTickerStepMs);
    connect(&m_tickerTimer, &QTimer::timeout, this, &MonitoringPage::tick);
    refresh();
}

void MonitoringPage::refresh() {
    m_camera.show(m_s.camera);
    m_recorder.show(m_s.recorder);
}

void MonitoringPage::setGridTitles(const QStringList& titles) {
    m_grid->setHorizontalHeaderLabels(titles);
}

void MonitoringPage::clearGrid() {
    for (int r = 0; r < kScanEntries; ++r)
        for (int c = 1; c < 6; ++c) m_grid->setItem(r, c, new QTableWidgetItem);
}

void MonitoringPage::showScanResult(const QList<ScanEntry>& entries) {
    clearGrid();
    for (int r = 0; r < std::min<int>(int(entries.size()), kScanEntries); ++r) {
        const auto cells = scanCells(entries[r]);
        for (int c = 0; c < 5; ++c) m_grid->item(r, c + 1)->setText(cells[std::size_t(c)]);
    }
    // The designed widths suit the designed font; a wider text widens its column.
    for (int c = 1; c < 5; ++c)
        m_grid->setColumnWidth(
            c, std::max(kColumnWidths[c],
                        static_cast<QAbstractItemView*>(m_grid)->sizeHintForColumn(c)));
}

void MonitoringPage::setTickerVisible(bool visible) {
    m_ticker->setVisible(visible);
    m_tickerOffset = 0;
    m_ticker->setText(m_tickerText);
    if (visible)
        m_tickerTimer.start();
    else
        m_tickerTimer.stop();
}

void MonitoringPage::setTickerText(const QString& text) {
    m_tickerText = text;
    m_ticker->setText(text);
}

void MonitoringPage::tick() {
    const QString padded = m_tickerText + u"      "_s;
    m_tickerOffset = (m_tickerOffset + 1) % int(std::max<qsizetype>(padded.size(), 1));
    m_ticker->setText(padded.mid(m_tickerOffset) + padded.left(m_tickerOffset));
}

}  // namespace quorva::network::ui
