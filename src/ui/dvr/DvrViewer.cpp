#include "ui/dvr/DvrViewer.h"

#include <functional>

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "core/DeviceLink.h"
#include "core/SafeSave.h"
#include "live/JpegDecoder.h"

using namespace Qt::StringLiterals;

namespace quorva {

namespace {

constexpr QSize kClientSize{1000, 780};
constexpr QSize kThumbSize{170, 136};

// A surface that paints with the window's function: Image1 paints the
// picture, PaintBox1 over it the overlays.
class Surface : public QWidget {
public:
    Surface(std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_paint(p);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

template <typename Button = QPushButton>
Button* speedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new Button(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void setButtonColour(ColourButton* b, QRgb colour) {
    b->setColour(QColor(colour));
}

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

QString monthButtonName(int month) {
    // Months 1 and 2 kept the names of the form's first buttons.
    static constexpr int kNumbers[12] = {3, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    return u"LMDSpeedButton%1"_s.arg(kNumbers[month - 1]);
}

}  // namespace

DvrViewer::DvrViewer(DeviceLink& link, const Timings& timings,
                     const i18n::MessageTable& vidMessages, Prompts& prompts, QString startFolder,
                     QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_timings(timings),
      m_vidMessages(vidMessages),
      m_prompts(prompts),
      m_startFolder(std::move(startFolder)),
      m_client(link, timings.dvrSilenceMs) {
    setObjectName(u"TDvrF"_s);
    setWindowTitle(u"Dvr"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();

    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(m_timings.dvrStartDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &DvrViewer::readDatabase);
    m_gapTimer.setSingleShot(true);
    m_gapTimer.setInterval(m_timings.dvrPictureGapMs);
    connect(&m_gapTimer, &QTimer::timeout, this, &DvrViewer::fetchNext);

    connect(&m_client, &dvr::DvrClient::databaseComplete, this, &DvrViewer::onDatabaseComplete);
    connect(&m_client, &dvr::DvrClient::databaseFailed, this, &DvrViewer::onDatabaseFailed);
    connect(&m_client, &dvr::DvrClient::pictureComplete, this, &DvrViewer::onPictureComplete);
    connect(&m_client, &dvr::DvrClient::pictureFailed, this, &DvrViewer::onPictureFailed);
    // A closed connection ends the viewer.
    connect(&m_link, &DeviceLink::disconnected, this, [this] {
        if (isVisible()) reject();
    });
}

DvrViewer::~DvrViewer() = default;

void DvrViewer::buildWindow() {
    setFixedSize(kClientSize);
    const int left = 8;
    const int leftWidth = 240;

    m_years = new QComboBox(this);
    m_years->setObjectName(u"ComboBox1"_s);
    m_years->setGeometry(left, 8, leftWidth, 24);
    connect(m_years, &QComboBox::activated, this, &DvrViewer::chooseYear);

    auto* monthGroup = new QGroupBox(u" Monat "_s, this);
    monthGroup->setObjectName(u"LMDGroupBox2"_s);
    monthGroup->setGeometry(left, 38, leftWidth, 104);
    for (int m = 1; m <= 12; ++m) {
        auto* b = speedButton<ColourButton>(monthButtonName(m), QString::number(m), monthGroup);
        b->setCheckable(true);
        b->setGeometry(8 + ((m - 1) % 6) * 37, 22 + ((m - 1) / 6) * 38, 34, 34);
        connect(b, &QPushButton::clicked, this, [this, m] { clickMonth(m); });
        m_months[m - 1] = b;
        setMonthState(m, false, false);
        setButtonColour(b, kCream);
    }

    auto* dayGroup = new QGroupBox(u" Tag"_s, this);
    dayGroup->setObjectName(u"LMDGroupBox3"_s);
    dayGroup->setGeometry(left, 148, leftWidth, 176);
    for (int d = 1; d <= 31; ++d) {
        auto* b = speedButton<ColourButton>(u"LMDSpeedButton%1"_s.arg(17 + d), QString::number(d),
                                            dayGroup);
        b->setCheckable(true);
        b->setGeometry(8 + ((d - 1) % 7) * 32, 22 + ((d - 1) / 7) * 30, 30, 28);
        connect(b, &QPushButton::clicked, this, [this, d] { clickDay(d); });
        m_days[d - 1] = b;
        setDayState(d, false, false);
        setButtonColour(b, kCream);
    }

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"ListView1"_s);
    m_list->setGeometry(left, 330, leftWidth, 200);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({u"Datum"_s});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { chooseItem(item); });

    auto* graphics = new QGroupBox(u"Grafik"_s, this);
    graphics->setObjectName(u"LMDGroupBox1"_s);
    graphics->setGeometry(left, 536, leftWidth, 122);
    m_cells = speedButton(u"LMDSpeedButton5"_s, u"Zellen einblenden"_s, graphics);
    m_objects = speedButton(u"LMDSpeedButton6"_s, u"Objektrahmen einblenden"_s, graphics);
    m_save = speedButton(u"LMDSpeedButton2"_s, u"Bild sichern..."_s, graphics);
    m_cells->setCheckable(true);
    m_objects->setCheckable(true);
    m_cells->setGeometry(8, 22, leftWidth - 16, 28);
    m_objects->setGeometry(8, 54, leftWidth - 16, 28);
    m_save->setGeometry(8, 86, leftWidth - 16, 28);

    m_read = speedButton(u"LMDSpeedButton1"_s, u"Datenbank einlesen"_s, this);
    m_read->setGeometry(left, 666, leftWidth, 30);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(u"ProgressBar1"_s);
    m_busy->setGeometry(left, 702, leftWidth, 16);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setVisible(false);
    m_close = speedButton(u"LMDSpeedButton7"_s, u"Schließen"_s, this);
    m_close->setGeometry(left, 742, leftWidth, 30);

    // The large view and the four thumbnails under it.
    const int viewX = left + leftWidth + 8;
    auto* frame = new QFrame(this);
    frame->setObjectName(u"ViewFrame"_s);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(viewX, 8, dvr::kViewSize.width() + 4, dvr::kViewSize.height() + 4);
    m_view = new Surface(
        [this](QPainter& p) {
            if (m_shown.isNull())
                p.fillRect(QRect(QPoint(), dvr::kViewSize), Qt::black);
            else
                p.drawImage(QRect(QPoint(), dvr::kViewSize), m_shown);
        },
        frame);
    m_view->setObjectName(u"Image1"_s);
    m_view->setAttribute(Qt::WA_OpaquePaintEvent);
    m_view->setGeometry(QRect(QPoint(2, 2), dvr::kViewSize));
    m_overlay = new Surface(
        [this](QPainter& p) {
            const live::AnalysisData* analysis = overlayData();
            if (!analysis) return;
            const dvr::ViewOverlays o = overlays();
            live::OverlayOptions options;
            options.showCells = o.cells;
            options.showObjects = o.objects;
            m_painter.paint(p, *analysis, options);
        },
        m_view);
    m_overlay->setObjectName(u"PaintBox1"_s);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setGeometry(QRect(QPoint(), dvr::kViewSize));
    for (QPushButton* b : {m_cells, m_objects})
        connect(b, &QPushButton::toggled, m_overlay, qOverload<>(&QWidget::update));

    const int thumbY = 8 + dvr::kViewSize.height() + 12;
    for (int k = 0; k < 4; ++k) {
        auto* panel = new QFrame(this);
        panel->setObjectName(u"Panel%1"_s.arg(k + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        panel->setGeometry(viewX + k * (kThumbSize.width() + 11), thumbY, kThumbSize.width() + 8,
                           kThumbSize.height() + 8);
        auto* thumb = new QLabel(panel);
        thumb->setObjectName(u"Image%1"_s.arg(k + 2));
        thumb->setGeometry(4, 4, kThumbSize.width(), kThumbSize.height());
        thumb->setAlignment(Qt::AlignCenter);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->installEventFilter(this);
        m_panels[k] = panel;
        m_thumbs[k] = thumb;
    }

    m_status = new QLabel(this);
    m_status->setObjectName(u"StatusLabel"_s);
    m_status->setGeometry(viewX, kClientSize.height() - 22, dvr::kViewSize.width(), 18);
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    m_status->setPalette(pal);

    connect(m_read, &QPushButton::clicked, this, &DvrViewer::readDatabase);
    connect(m_save, &QPushButton::clicked, this, &DvrViewer::savePicture);
    connect(m_close, &QPushButton::clicked, this, &DvrViewer::reject);
}

void DvrViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_startTimer.start();
}

void DvrViewer::done(int result) {
    // Late replies find both flags cleared and are ignored.
    m_startTimer.stop();
    m_gapTimer.stop();
    m_client.cancel();
    m_busy->setVisible(false);
    QDialog::done(result);
}

bool DvrViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int k = 0; k < 4; ++k)
            if (watched == m_thumbs[k]) showThumbnail(k);
    }
    return QDialog::eventFilter(watched, event);
}

void DvrViewer::setStatus(const QString& text) {
    m_status->setText(text);
}

// ---- database and selectors --------------------------------------------------

void DvrViewer::readDatabase() {
    m_startTimer.stop();
    m_filling = true;
    m_list->clear();
    m_filling = false;
    if (!m_link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), m_vidMessages.at(0));
        return;
    }
    setStatus({});
    m_gapTimer.stop();
    m_busy->setVisible(true);
    m_client.readDatabase();
}

void DvrViewer::onDatabaseFailed(dvr::DvrClient::Failure, int bytes) {
    m_busy->setVisible(false);
    setStatus(
        u"Datenbank unvollständig: %1 von %2 Bytes empfangen, keine weiteren Daten"_s.arg(bytes)
            .arg(dvr::kDatabaseSize));
}

const dvr::DvrYear* DvrViewer::year() const {
    const auto& years = m_client.index().years();
    if (m_yearIndex < 0 || m_yearIndex >= int(years.size())) return nullptr;
    return &years[std::size_t(m_yearIndex)];
}

void DvrViewer::setMonthState(int month, bool enabled, bool bold) {
    m_months[month - 1]->setEnabled(enabled);
    setBold(m_months[month - 1], bold);
}

void DvrViewer::setDayState(int day, bool enabled, bool bold) {
    m_days[day - 1]->setEnabled(enabled);
    setBold(m_days[day - 1], bold);
}

void DvrViewer::onDatabaseComplete() {
    m_busy->setVisible(false);
    m_years->clear();
    for (const dvr::DvrYear& y : m_client.index().years()) m_years->addItem(dvr::yearText(y.year));
    m_yearIndex = m_years->count() - 1;
    m_years->setCurrentIndex(m_yearIndex);
    const dvr::DvrYear* y = year();
    for (int m = 1; m <= 12; ++m) {
        const bool present = y && y->month(m).present;
        setMonthState(m, present, present);
        m_months[m - 1]->setChecked(false);
        setButtonColour(m_months[m - 1], kCream);
    }
    const int newestMonth = y ? y->newestMonth() : 0;
    for (int d = 1; d <= 31; ++d) {
        const bool present = newestMonth && y->day(newestMonth, d).present;
        setDayState(d, present, present);
        m_days[d - 1]->setChecked(false);
        setButtonColour(m_days[d - 1], kCream);
    }
    if (!newestMonth) {
        m_filling = true;
        m_list->clear();
        m_filling = false;
        return;
    }
    m_month = newestMonth - 1;
    m_months[m_month]->setChecked(true);
    setButtonColour(m_months[m_month], kMoneyGreen);
    const int newestDay = y->newestDay(newestMonth);
    m_days[newestDay - 1]->setChecked(true);
    clickDay(newestDay);
}

void DvrViewer::chooseYear(int index) {
    m_yearIndex = index;
    const dvr::DvrYear* y = year();
    if (!y) return;
    const int firstMonth = y->firstMonth();
    for (int m = 1; m <= 12; ++m) {
        m_months[m - 1]->setEnabled(y->month(m).present);
        m_months[m - 1]->setChecked(m == firstMonth);
        setButtonColour(m_months[m - 1], m == firstMonth ? kMoneyGreen : kCream);
    }
    m_month = std::max(firstMonth, 1) - 1;
    const int firstDay = y->firstDay(firstMonth);
    for (int d = 1; d <= 31; ++d) {
        m_days[d - 1]->setEnabled(firstMonth && y->day(firstMonth, d).present);
        m_days[d - 1]->setChecked(d == firstDay);
        setButtonColour(m_days[d - 1], d == firstDay ? kSkyBlue : kCream);
    }
    m_day = std::max(firstDay, 1) - 1;
    m_filling = true;
    m_list->clear();
    m_filling = false;
}

void DvrViewer::clickMonth(int month) {
    const dvr::DvrYear* y = year();
    for (int m = 1; m <= 12; ++m) {
        setBold(m_months[m - 1], false);
        setButtonColour(m_months[m - 1], kCream);
        m_months[m - 1]->setChecked(m == month);
    }
    setBold(m_months[month - 1], true);
    setButtonColour(m_months[month - 1], kMoneyGreen);
    m_month = month - 1;
    const int firstDay = y ? y->firstDay(month) : 0;
    for (int d = 1; d <= 31; ++d) {
        setDayState(d, y && y->day(month, d).present, false);
        setButtonColour(m_days[d - 1], kCream);
        m_days[d - 1]->setChecked(d == firstDay);
    }
    if (firstDay) {
        setBold(m_days[firstDay - 1], true);
        setButtonColour(m_days[firstDay - 1], kSkyBlue);
        m_day = firstDay - 1;
    }
    m_filling = true;
    m_list->clear();
    m_filling = false;
}

void DvrViewer::clickDay(int day) {
    for (int d = 1; d <= 31; ++d) {
        setButtonColour(m_days[d - 1], kCream);
        m_days[d - 1]->setChecked(d == day);
    }
    setButtonColour(m_days[day - 1], kSkyBlue);
    m_day = day - 1;
    m_filling = true;
    m_list->clear();
    const dvr::DvrYear* y = year();
    if (y) {
        const dvr::DvrGroup& group = y->day(m_month + 1, day);
        m_firstSlot = group.first;
        const dvr::DvrDatabase db = m_client.database();
        QList<QTreeWidgetItem*> items;
        for (int slot : dvr::groupSlots(group)) {
            auto* item = new QTreeWidgetItem(QStringList{db.record(slot).timeText()});
            item->setData(0, Qt::UserRole, slot);
            items << item;
        }
        m_list->addTopLevelItems(items);
    }
    m_list->setCurrentItem(nullptr);
    m_filling = false;
}

// ---- pictures ----------------------------------------------------------------

void DvrViewer::chooseItem(QTreeWidgetItem* item) {
    if (m_filling || !item) return;
    const int i = m_list->indexOfTopLevelItem(item);
    if (i < 0) return;
    m_firstPicture = dvr::eventPictureNumber(m_firstSlot, i);
    m_next = 0;
    m_gapTimer.stop();
    setStatus({});
    m_client.requestPicture(m_firstPicture);
}

void DvrViewer::fetchNext() {
    m_client.requestPicture((m_firstPicture + m_next) % dvr::kPictureCount);
}

void DvrViewer::onPictureComplete(int, QByteArrayView picture) {
    const int k = m_next;
    if (k < 0 || k > 3) return;
    live::JpegDecoder decoder;
    if (decoder.decode(picture))
        m_images[k] = decoder.image().copy();
    else
        m_images[k] = QImage();
    m_lastHasData = picture.size() >= 10 && picture.sliced(6, 4) == "JPEG";
    m_analysis[k].parse(dvr::headerBlock(picture));
    const QImage& img = m_images[k];
    m_thumbs[k]->setPixmap(img.isNull()
                               ? QPixmap()
                               : QPixmap::fromImage(img.scaled(kThumbSize, Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation)));
    if (k == 0) {
        QPalette pal = m_panels[0]->palette();
        pal.setColor(QPalette::Window, Qt::red);
        m_panels[0]->setPalette(pal);
        showThumbnail(0);
    }
    m_next = k + 1;
    if (m_next < 4) m_gapTimer.start();
}

void DvrViewer::onPictureFailed(int number, dvr::DvrClient::Failure why) {
    m_gapTimer.stop();
    setStatus(why == dvr::DvrClient::Failure::Abandoned
                  ? u"Bild %1 zu lang (mehr als 200000 Bytes), verworfen"_s.arg(number)
                  : u"Bild %1 unvollständig, keine weiteren Daten"_s.arg(number));
}

void DvrViewer::showThumbnail(int k) {
    if (m_images[k].isNull()) return;
    m_current = k;
    m_shown = m_images[k];
    m_view->update();
}

dvr::ViewOverlays DvrViewer::overlays() const {
    return {m_cells->isChecked(), m_objects->isChecked()};
}

const live::AnalysisData* DvrViewer::overlayData() const {
    if (!m_lastHasData || m_shown.isNull()) return nullptr;
    return &m_analysis[std::size_t(m_current)];
}

QImage DvrViewer::viewImage() const {
    QImage out(dvr::kViewSize, QImage::Format_RGB32);
    QPainter p(&out);
    dvr::paintView(p, dvr::kViewSize, m_shown, overlayData(), overlays(), m_painter);
    return out;
}

void DvrViewer::savePicture() {
    const QString path = m_prompts.saveFileName(windowTitle(), m_startFolder,
                                                u"JPEG-Grafikdatei (*.jpg)"_s, u"jpg"_s);
    if (path.isEmpty()) return;
    m_view->update();
    const QImage image = viewImage();
    const QString error = saveImageSafely(path, image, "JPG");
    if (!error.isEmpty()) m_prompts.message(Prompts::Icon::Warning, windowTitle(), error);
}

}  // namespace quorva
