#pragma once
// The commissioning report as content: every text it prints, already in the
// language of the interface and with every password replaced by the mask,
// plus a copy of the setup from which the secrets are wiped, for the area
// drawings. The painter draws only from this; nothing secret reaches it.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "editor/CounterZones.h"
#include "network/DeviceSettings.h"
#include "network/StreamingRecord.h"
#include "report/ReportTexts.h"
#include "schedule/WeekModel.h"
#include "schedule/WeekPicture.h"
#include "setup/SetupData.h"

namespace quorva::report {

// What a password is printed as, whatever it is.
inline const QString kMask = QStringLiteral("\u2022\u2022\u2022\u2022");

// What the device told about itself; unknown facts stay empty.
struct DeviceFacts {
    QString name;
    QString host;
    quint16 port = 81;
    std::optional<network::Mac> mac;
    std::optional<int> deviceNumber;
    QString firmware;  // the release text
    std::optional<network::DeviceTime> time;
    std::optional<int> temperature;
};

// The device's own settings records, each when it was read.
struct DeviceRecords {
    std::optional<network::NetworkSettings> network;
    std::optional<network::StreamingSettings> streaming;
    std::optional<network::MonitoringSettings> monitoring;
    std::optional<network::NtpSettings> ntp;
};

struct ReportSource {
    SetupData setup;
    QImage picture;                     // the editor's background picture
    std::optional<DeviceFacts> device;  // none: a report of a file alone
    DeviceRecords records;
    QString fileName;  // a file report: the file's name and date
    QDateTime fileDate;
    std::optional<SetupData> plan;  // --against: the setup the device should hold
    QString planName;
    QDateTime made;
    QString version;
};

struct Row {
    QString label;
    QString value;
};

struct Table {
    QString title;
    QColor colour;  // a swatch before the title when valid
    std::vector<Row> rows;
};

struct LegendEntry {
    QColor colour;
    QString text;
};

struct SetupPage {
    QString heading;
    QString pictureTitle;
    SetupData drawn;  // secrets wiped; currentSetup is this setup
    std::vector<LegendEntry> legend;
    std::array<editor::ZoneCorners, editor::kCounterZones> zones{};
    std::array<bool, editor::kCounterZones> zonesShown{};
    std::vector<Table> tables;  // one per active area, then the counters
    QString empty;              // set when no area is active
};

struct Report {
    QString title;
    QString subtitle;
    Table facts;
    QImage picture;
    QString noPicture;
    QString objectLabel[2];  // the reference objects' labels
    std::array<SetupPage, 2> setups;
    QString weekHeading;
    schedule::WeekModel week;
    schedule::WeekTexts weekTexts;
    std::vector<Table> settings;  // alarm transmission, thermal and tracking
    QString deviceHeading;        // empty for a file report
    std::vector<Table> device;
    bool hasPlan = false;
    QString deviationsHeading;
    QString planLine;
    QStringList deviations;
    QString none;
    QString pageFormat;  // "Page %1 of %2"
    QString footer;
};

// Wipes every password the setup holds (the CGI login's and the domes').
void wipeSecrets(SetupData& data);

// A stream address as the report prints it: the password, when there is
// one, replaced by the mask.
QString maskedStreamAddress(const network::StreamAddressParts& parts);

Report buildReport(const ReportSource& source, const ReportTexts& texts);

}  // namespace quorva::report
