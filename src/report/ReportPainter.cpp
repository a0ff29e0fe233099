#include "report/ReportPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

#include "core/SafeSave.h"
#include "editor/AreaPainter.h"

using namespace Qt::StringLiterals;

namespace quorva::report {
namespace {

constexpr double kTitleSize = 18;
constexpr double kHeadingSize = 13;
constexpr double kTableTitleSize = 9.5;
constexpr double kTextSize = 8;
constexpr double kFooterSize = 6.5;
constexpr double kFooterSpace = 16;
constexpr double kCellPad = 2.5;
constexpr double kLabelShare = 0.46;
const QColor kRule(0xB0, 0xB0, 0xB0);
const QColor kShade(0xF2, 0xF2, 0xF2);
const QColor kTitleShade(0xE0, 0xE6, 0xEE);

QFont font(double pixels, bool bold = false) {
    QFont f(u"DejaVu Sans"_s);
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setBold(bold);
    // Unshaped, "fl" stays two glyphs, so that a PDF reader's text (and a
    // search in it) has the letters as typed, not a ligature.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

double textHeight(const QFont& f, double width, const QString& text) {
    const QFontMetricsF fm(f);
    return fm.boundingRect(QRectF(0, 0, width, 1e6), kWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

// Flows the report down the pages. Run twice: once without a painter to
// count the pages, then with it to draw them, so that every footer can say
// "page n of m". Both runs measure with the same metrics and so break alike.
class Flow {
public:
    Flow(QPainter* painter, QPagedPaintDevice* device, QSizeF area, int pages, const Report& report)
        : m_p(painter),
          m_device(device),
          m_width(area.width()),
          m_bottom(area.height() - kFooterSpace),
          m_pages(pages),
          m_report(report) {}

    int run();

private:
    bool drawing() const { return m_p != nullptr; }
    void newPage();
    void footer();
    void ensure(double height);
    void gap(double h) { m_y += h; }
    void text(const QString& s, const QFont& f, const QColor& colour = Qt::black);
    void table(const Table& t);
    double rowHeight(const Row& r) const;
    void legend(const std::vector<LegendEntry>& entries);
    void picture(const SetupPage& page);
    void week();
    void setupPages(const SetupPage& page);

    QPainter* m_p;
    QPagedPaintDevice* m_device;
    double m_width;
    double m_bottom;
    int m_pages;
    const Report& m_report;
    double m_y = 0;
    int m_page = 1;
};

void Flow::footer() {
    if (!drawing()) return;
    m_p->save();
    m_p->setFont(font(kFooterSize));
    m_p->setPen(QColor(0x60, 0x60, 0x60));
    const QRectF line(0, m_bottom + kFooterSpace - 9, m_width, 9);
    m_p->drawLine(QPointF(0, line.top() - 2), QPointF(m_width, line.top() - 2));
    m_p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_report.footer);
    m_p->drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                  m_report.pageFormat.arg(m_page).arg(m_pages));
    m_p->restore();
}

void Flow::newPage() {
    footer();
    if (drawing()) m_device->newPage();
    ++m_page;
    m_y = 0;
}

void Flow::ensure(double height) {
    if (m_y > 0 && m_y + height > m_bottom) newPage();
}

void Flow::text(const QString& s, const QFont& f, const QColor& colour) {
    const double h = textHeight(f, m_width, s);
    ensure(h);
    if (drawing()) {
        m_p->setFont(f);
        m_p->setPen(colour);
        m_p->drawText(QRectF(0, m_y, m_width, h), kWrap | Qt::AlignLeft | Qt::AlignTop, s);
    }
    m_y += h;
}

double Flow::rowHeight(const Row& r) const {
    const QFont f = font(kTextSize);
    const double labelWidth = m_width * kLabelShare - 2 * kCellPad;
    const double valueWidth = m_width * (1 - kLabelShare) - 2 * kCellPad;
    return std::max(textHeight(f, labelWidth, r.label), textHeight(f, valueWidth, r.value)) +
           2 * kCellPad;
}

void Flow::table(const Table& t) {
    const QFont titleFont = font(kTableTitleSize, true);
    const double titleHeight = QFontMetricsF(titleFont).height() + 2 * kCellPad;
    // A title is never left alone at the foot of a page.
    ensure(titleHeight + (t.rows.empty() ? 0 : rowHeight(t.rows.front())));
    if (drawing()) {
        const QRectF bar(0, m_y, m_width, titleHeight);
        m_p->fillRect(bar, kTitleShade);
        double x = kCellPad;
        if (t.colour.isValid()) {
            const double side = titleHeight - 2 * kCellPad;
            m_p->fillRect(QRectF(x, m_y + kCellPad, side, side), t.colour);
            m_p->setPen(QPen(Qt::black, 0.4));
            m_p->drawRect(QRectF(x, m_y + kCellPad, side, side));
            x += side + 4;
        }
        m_p->setFont(titleFont);
        m_p->setPen(Qt::black);
        m_p->drawText(QRectF(x, m_y, m_width - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      t.title);
    }
    m_y += titleHeight;
    const QFont f = font(kTextSize);
    const double split = m_width * kLabelShare;
    int n = 0;
    for (const Row& r : t.rows) {
        const double h = rowHeight(r);
        ensure(h);
        if (drawing()) {
            if (n % 2) m_p->fillRect(QRectF(0, m_y, m_width, h), kShade);
            m_p->setFont(f);
            m_p->setPen(Qt::black);
            m_p->drawText(QRectF(kCellPad, m_y + kCellPad, split - 2 * kCellPad, h),
                          kWrap | Qt::AlignLeft | Qt::AlignTop, r.label);
            m_p->drawText(
                QRectF(split + kCellPad, m_y + kCellPad, m_width - split - 2 * kCellPad, h),
                kWrap | Qt::AlignLeft | Qt::AlignTop, r.value);
            m_p->setPen(QPen(kRule, 0.3));
            m_p->drawLine(QPointF(0, m_y + h), QPointF(m_width, m_y + h));
        }
        m_y += h;
        ++n;
    }
    m_y += 8;
}

void Flow::legend(const std::vector<LegendEntry>& entries) {
    const QFont f = font(kTextSize);
    const QFontMetricsF fm(f);
    const double line = fm.height() + 3;
    double x = 0;
    ensure(line);
    for (const LegendEntry& e : entries) {
        const double w = 12 + fm.horizontalAdvance(e.text) + 12;
        if (x > 0 && x + w > m_width) {
            x = 0;
            m_y += line;
            ensure(line);
        }
        if (drawing()) {
            m_p->fillRect(QRectF(x, m_y + 1, 9, fm.height() - 2), e.colour);
            m_p->setPen(QPen(Qt::black, 0.4));
            m_p->drawRect(QRectF(x, m_y + 1, 9, fm.height() - 2));
            m_p->setFont(f);
            m_p->setPen(Qt::black);
            m_p->drawText(QPointF(x + 12, m_y + fm.ascent()), e.text);
        }
        x += w;
    }
    m_y += line + 6;
}

void Flow::picture(const SetupPage& page) {
    const double scale = m_width / kImageWidth;
    const double height = kImageHeight * scale;
    ensure(height);
    if (drawing()) {
        m_p->save();
        m_p->translate(0, m_y);
        m_p->scale(scale, scale);
        const QRect frame(0, 0, kImageWidth, kImageHeight);
        m_p->setClipRect(frame);
        if (m_report.picture.isNull()) {
            m_p->fillRect(frame, QColor(0x40, 0x40, 0x40));
            m_p->setPen(Qt::white);
            m_p->setFont(font(20));
            m_p->drawText(frame, Qt::AlignCenter, m_report.noPicture);
        } else {
            // The same image each time: the PDF holds it once.
            m_p->drawImage(frame, m_report.picture);
        }
        m_p->setFont(font(11));
        editor::AreaView view;
        view.showAll = true;
        editor::paintStored(*m_p, page.drawn, view);
        SetupData slot = page.drawn;
        for (int k = 0; k < 2; ++k) {
            slot.currentSlot = k;
            editor::paintReferences(*m_p, slot, view, m_report.objectLabel[0],
                                    m_report.objectLabel[1]);
        }
        editor::paintZones(*m_p, page.zones, page.zonesShown);
        m_p->setClipping(false);
        m_p->setPen(QPen(Qt::black, 1));
        m_p->setBrush(Qt::NoBrush);
        m_p->drawRect(frame);
        m_p->restore();
    }
    m_y += height + 6;
}

void Flow::week() {
    const QSize size = schedule::weekPictureSize();
    const double scale = m_width / size.width();
    const double height = size.height() * scale;
    text(m_report.weekHeading, font(kHeadingSize, true));
    gap(6);
    ensure(height);
    if (drawing()) {
        m_p->save();
        m_p->translate(0, m_y);
        m_p->scale(scale, scale);
        m_p->setFont(font(10));
        schedule::paintWeek(*m_p, m_report.week, m_report.weekTexts);
        m_p->restore();
    }
    m_y += height + 10;
}

void Flow::setupPages(const SetupPage& page) {
    newPage();
    text(page.heading, font(kHeadingSize, true));
    gap(4);
    text(page.pictureTitle, font(kTextSize), QColor(0x40, 0x40, 0x40));
    gap(3);
    picture(page);
    legend(page.legend);
    if (!page.empty.isEmpty()) {
        text(page.empty, font(kTextSize));
        gap(6);
    }
    for (const Table& t : page.tables) table(t);
}

int Flow::run() {
    text(m_report.title, font(kTitleSize, true));
    gap(4);
    text(m_report.subtitle, font(kHeadingSize));
    gap(14);
    table(m_report.facts);
    for (const SetupPage& page : m_report.setups) setupPages(page);
    newPage();
    week();
    for (const Table& t : m_report.settings) table(t);
    if (!m_report.deviceHeading.isEmpty()) {
        newPage();
        text(m_report.deviceHeading, font(kHeadingSize, true));
        gap(8);
        for (const Table& t : m_report.device) table(t);
    }
    if (m_report.hasPlan) {
        newPage();
        text(m_report.deviationsHeading, font(kHeadingSize, true));
        gap(4);
        text(m_report.planLine, font(kTextSize), QColor(0x40, 0x40, 0x40));
        gap(8);
        if (m_report.deviations.isEmpty()) {
            text(m_report.none, font(kTextSize));
        } else {
            for (const QString& line : m_report.deviations) {
                text(line, font(kTextSize));
                gap(2);
            }
        }
    }
    footer();
    return m_page;
}

}  // namespace

int paintReport(QPagedPaintDevice& device, const Report& report) {
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    // The first run only counts.
    const int pages = Flow(nullptr, nullptr, area.size(), 0, report).run();
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Points, whatever the device's resolution.
    const double scale = device.logicalDpiX() / double(kReportResolution);
    painter.scale(scale, scale);
    const int drawn = Flow(&painter, &device, area.size(), pages, report).run();
    painter.end();
    return drawn;
}

QByteArray reportPdf(const Report& report, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kReportResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(42, 42, 42, 36), QPageLayout::Point));
        writer.setTitle(report.title);
        writer.setCreator(u"QUORVA"_s);
        if (paintReport(writer, report) == 0) {
            if (error) *error = u"the report could not be drawn"_s;
            return {};
        }
    }
    buffer.close();
    if (bytes.isEmpty() && error) *error = u"the report could not be drawn"_s;
    return bytes;
}

QString writeReportPdf(const QString& path, const Report& report) {
    QString error;
    const QByteArray pdf = reportPdf(report, &error);
    if (pdf.isEmpty()) return u"cannot write %1: %2"_s.arg(path, error);
    return saveFileSafely(path, pdf);
}

}  // namespace quorva::report
