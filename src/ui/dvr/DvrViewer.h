#pragma once
// The DVR viewer: browses the event pictures on the device's SD card by
// year, month and day, lists the events of a day by time, shows the four
// pictures of the chosen event with the analysis data recorded with them,
// and saves what the large view shows as a JPEG file.

#include <array>

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QTimer>

#include "core/Prompts.h"
#include "core/Timings.h"
#include "dvr/DvrClient.h"
#include "dvr/DvrView.h"
#include "i18n/MessageTable.h"
#include "live/AnalysisData.h"
#include "live/AnalysisPainter.h"
#include "ui/common/ColourButton.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorva {

class DeviceLink;

class DvrViewer : public QDialog {
    Q_OBJECT
public:
    static constexpr QRgb kCream = 0xFFFBF0;
    static constexpr QRgb kMoneyGreen = 0xC0DCC0;
    static constexpr QRgb kSkyBlue = 0xA6CAF0;

    // `vidMessages` is the live view's table (entry 0: no connection);
    // `startFolder` is where the save dialog starts.
    DvrViewer(DeviceLink& link, const Timings& timings, const i18n::MessageTable& vidMessages,
              Prompts& prompts, QString startFolder, QWidget* parent = nullptr);
    ~DvrViewer() override;

    // "Datenbank einlesen", as the button and the start-up timer run it.
    void readDatabase();
    // "Bild sichern...".
    void savePicture();

    // The month and day buttons, 1-12 and 1-31.
    ColourButton* monthButton(int month) const { return m_months[month - 1]; }
    ColourButton* dayButton(int day) const { return m_days[day - 1]; }
    // What the large view shows now, at the view's size.
    QImage viewImage() const;
    int currentThumbnail() const { return m_current; }
    const dvr::DvrClient& client() const { return m_client; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void onDatabaseComplete();
    void onDatabaseFailed(dvr::DvrClient::Failure why, int bytes);
    void onPictureComplete(int number, QByteArrayView picture);
    void onPictureFailed(int number, dvr::DvrClient::Failure why);
    void chooseYear(int index);
    void clickMonth(int month);
    void clickDay(int day);
    void chooseItem(QTreeWidgetItem* item);
    void fetchNext();
    void showThumbnail(int k);
    void setMonthState(int month, bool enabled, bool bold);
    void setDayState(int day, bool enabled, bool bold);
    void setStatus(const QString& text);
    const dvr::DvrYear* year() const;
    dvr::ViewOverlays overlays() const;
    // The analysis data to draw over the large view, or none.
    const live::AnalysisData* overlayData() const;

    DeviceLink& m_link;
    Timings m_timings;
    const i18n::MessageTable& m_vidMessages;
    Prompts& m_prompts;
    QString m_startFolder;
    dvr::DvrClient m_client;
    live::AnalysisPainter m_painter;

    QComboBox* m_years = nullptr;
    std::array<ColourButton*, 12> m_months{};
    std::array<ColourButton*, 31> m_days{};
    QTreeWidget* m_list = nullptr;
    QWidget* m_view = nullptr;     // Image1: the picture
    QWidget* m_overlay = nullptr;  // PaintBox1 over it: the overlays
    std::array<QLabel*, 4> m_thumbs{};
    std::array<QWidget*, 4> m_panels{};
    QPushButton* m_cells = nullptr;
    QPushButton* m_objects = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_status = nullptr;

    QTimer m_startTimer;
    QTimer m_gapTimer;
    int m_yearIndex = -1;
    int m_month = 0;  // selected month index 0-11
    int m_day = 0;    // selected day index 0-30
    int m_firstSlot = 0;
    int m_firstPicture = 0;
    int m_next = 0;     // picture of the event being fetched, 0-3
    int m_current = 0;  // thumbnail whose picture and header block the view shows
    bool m_filling = false;
    bool m_lastHasData = false;  // bytes 6-9 of the last picture read "JPEG"
    std::array<QImage, 4> m_images;
    std::array<live::AnalysisData, 4> m_analysis;
    QImage m_shown;
};

}  // namespace quorva
