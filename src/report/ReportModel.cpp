#include "report/ReportModel.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

#include "core/Text.h"
#include "editor/PanelMap.h"
#include "editor/ReferenceTool.h"
#include "setup/AlarmSummary.h"
#include "setup/SetupDiff.h"
#include "setup/SetupSummary.h"
#include "setup/TrackingRules.h"

using namespace Qt::StringLiterals;

namespace quorva::report {
namespace {

using editor::ControlKind;
using editor::PanelControl;
using editor::PanelPage;
using T = DiffTerm;

const QString kUnknown = u"\u2013"_s;

// The caption of each panel control: its line in the area editor's section,
// the line of the heading it stands under (0 none), and the English words for
// a file without that section.
struct Caption {
    QStringView control;
    int line;
    int heading;
    QStringView english;
};

// clang-format off
constexpr Caption kCaptions[] = {
    {u"LMDScrollBar1", 64, 63, u"max. object size"},  {u"LMDScrollBar2", 65, 63, u"min. object size"},
    {u"LMDSpinEdit1", 66, 63, u"Sensitivity"},        {u"LMDScrollBar3", 68, 67, u"max. object size"},
    {u"LMDScrollBar4", 69, 67, u"min. object size"},  {u"LMDSpinEdit2", 70, 67, u"Sensitivity"},
    {u"LMDCheckBox1", 72, 0, u"Evaluate max. object size"}, {u"LMDCheckBox2", 73, 0, u"Shadow filter"},
    {u"LMDCheckBox3", 74, 0, u"Morphing"},            {u"LMDCheckBox4", 84, 0, u"Statistics"},
    {u"LMDTrackBar7", 75, 0, u"Binary filter"},       {u"LMDTrackBar2", 85, 0, u"Disturbance size"},
    {u"LMDRadioGroup1", 76, 0, u"Track"},
    {u"LMDCheckBox11", 46, 0, u"Object mode active"}, {u"LMDSpinEdit3", 47, 0, u"Number of detections"},
    {u"LMDCheckBox5", 48, 0, u"Person filter"},       {u"LMDTrackBar3", 49, 0, u"Match"},
    {u"LMDCheckBox6", 50, 0, u"Reference area"},      {u"LMDCheckBox7", 54, 0, u"Switch alarm relay"},
    {u"LMDCheckBox8", 55, 0, u"Alarm relay is a break contact"},
    {u"LMDComboBox1", 56, 0, u"Reset time internal alarm"}, {u"LMDComboBox2", 57, 0, u"Relay reset time"},
    {u"LMDCheckBox9", 60, 0, u"Evaluate external contact"},
    {u"LMDCheckBox10", 61, 0, u"External contact is a break contact"},
    {u"LMDCheckBox23", 142, 141, u"enable"},          {u"LMDTrackBar1", 143, 141, u"Time interval"},
    {u"LMDTrackBar5", 144, 141, u"Number of alarms"}, {u"LMDTrackBar8", 145, 0, u"Object count"},
    {u"LMDCheckBox17", 86, 0, u"Area mode active"},   {u"LMDScrollBar5", 88, 87, u"max. area"},
    {u"LMDScrollBar6", 89, 87, u"min. area"},         {u"LMDSpinEdit4", 90, 87, u"Sensitivity"},
    {u"LMDSpinEdit5", 91, 0, u"Number of detections"}, {u"LMDCheckBox12", 92, 0, u"Reference area"},
    {u"LMDCheckBox13", 95, 0, u"Switch alarm relay"},
    {u"LMDCheckBox14", 96, 0, u"Alarm relay is a break contact"},
    {u"LMDComboBox4", 97, 0, u"Reset time internal alarm"}, {u"LMDComboBox3", 98, 0, u"Relay reset time"},
    {u"LMDCheckBox15", 147, 0, u"Evaluate external contact"},
    {u"LMDCheckBox16", 148, 0, u"External contact is a break contact"},
    {u"LMDCheckBox18", 102, 0, u"Sabotage detection active"}, {u"LMDTrackBar4", 103, 0, u"Alarm threshold"},
    {u"LMDComboBox6", 104, 0, u"Time until sabotage"}, {u"LMDCheckBox19", 106, 0, u"Switch alarm relay"},
    {u"LMDCheckBox20", 107, 0, u"Alarm relay is a break contact"},
    {u"LMDComboBox5", 108, 0, u"Relay reset time"},   {u"LMDCheckBox21", 112, 0, u"Evaluate external contact"},
    {u"LMDCheckBox22", 113, 0, u"External contact is a break contact"},
};
// clang-format on

const Caption* captionOf(QStringView control) {
    for (const Caption& c : kCaptions)
        if (c.control == control) return &c;
    return nullptr;
}

QString capitalised(QString s) {
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

class Builder {
public:
    Builder(const ReportSource& source, const ReportTexts& texts) : m_src(source), m_t(texts) {}

    Report build();

private:
    QString word(Word w) const { return m_t[w]; }
    QString diff(T term) const { return capitalised(m_t.diff()[term]); }
    QString yesNo(std::int32_t v) const { return v ? word(Word::Yes) : word(Word::No); }
    QString onOff(std::int32_t v) const { return v ? m_t.diff()[T::On] : m_t.diff()[T::Off]; }
    QString seconds(int s) const { return word(Word::Seconds).arg(s); }
    QString listed(const int* list, int size, std::int32_t index) const {
        return index >= 0 && index < size ? seconds(list[index]) : QString::number(index);
    }
    QString draw(int line, QStringView english) const {
        return m_t.caption(line, english.toString());
    }
    QString when(const QDateTime& t) const {
        return t.isValid() ? t.toString(u"dd.MM.yyyy HH:mm:ss"_s) : kUnknown;
    }

    Table facts() const;
    void setupPage(int s, SetupPage& page) const;
    Table mainTable(const SetupData& work, int k) const;
    Table alarmTable(SetupData& work, int s, int m) const;
    QString controlValue(const PanelControl& c, std::int32_t v) const;
    void panelRows(SetupData& work, PanelPage page, Table& table) const;
    Table countersTable(const SetupData& data, int s, SetupPage& page) const;
    Table alarmTransmission() const;
    Table thermalTracking() const;
    void deviceTables(Report& r) const;

    const ReportSource& m_src;
    const ReportTexts& m_t;
};

Table Builder::facts() const {
    Table t;
    auto row = [&t](const QString& label, const QString& value) {
        t.rows.push_back({label, value.isEmpty() ? kUnknown : value});
    };
    if (m_src.device) {
        const DeviceFacts& d = *m_src.device;
        t.title = word(Word::Device);
        row(word(Word::Name), d.name);
        row(word(Word::Address), d.host);
        row(word(Word::Port), QString::number(d.port));
        row(word(Word::Mac), d.mac ? network::macText(*d.mac, u':') : QString());
        row(word(Word::DeviceNumber),
            d.deviceNumber ? QString::number(*d.deviceNumber) : QString());
        row(word(Word::Firmware), d.firmware);
        QString time;
        if (d.time)
            time = d.time->synced ? word(Word::Synced).arg(network::deviceTimeText(*d.time, u" "_s))
                                  : word(Word::NotSynced);
        row(word(Word::DeviceTime), time);
        row(word(Word::Temperature),
            d.temperature ? word(Word::Degrees).arg(*d.temperature) : QString());
    } else {
        t.title = word(Word::FileReport);
        row(word(Word::SetupFile), m_src.fileName);
        row(word(Word::FileDate), m_src.fileDate.isValid() ? when(m_src.fileDate) : QString());
    }
    row(word(Word::ReportMade), when(m_src.made));
    row(word(Word::Version), m_src.version);
    return t;
}

QString Builder::controlValue(const PanelControl& c, std::int32_t v) const {
    switch (c.kind) {
        case ControlKind::Check:
        case ControlKind::Toggle:
            return yesNo(v);
        case ControlKind::Combo:
            return c.list == editor::ValueList::SabotageDelays ? listed(kSabotageDelays, 6, v)
                                                               : listed(kResetTimes, 12, v);
        case ControlKind::Radio:
            return v >= 0 && v <= 2 ? draw(77 + v, std::array{u"Off", u"Weak", u"Strong"}[v])
                                    : QString::number(v);
        case ControlKind::Spin:
        case ControlKind::ScrollBar:
        case ControlKind::TrackBar:
            break;
    }
    if (c.suffix == u"s") return seconds(v);
    return QString::number(v) + c.suffix.toString();
}

// The page's controls in the panel's order, each with its caption and value;
// the eight direction buttons become one row.
void Builder::panelRows(SetupData& work, PanelPage page, Table& table) const {
    QStringList directions;
    int directionRow = -1;
    for (const PanelControl& c : editor::panelControls()) {
        if (c.page != page) continue;
        int value = 0;
        if (!editor::readControl(work, c, &value)) continue;
        if (c.kind == ControlKind::Toggle) {
            if (directionRow < 0) {
                directionRow = int(table.rows.size());
                table.rows.push_back({draw(51, u"Direction detection"), {}});
            }
            if (value) directions << QString::number(c.name.mid(14).toInt() - 6);
            continue;
        }
        const Caption* cap = captionOf(c.name);
        if (!cap) continue;
        QString label = draw(cap->line, cap->english);
        if (cap->heading) {
            const QString heading = m_t.caption(cap->heading, QString());
            if (!heading.isEmpty()) label = heading + u" \u00B7 "_s + label;
        }
        table.rows.push_back({label, controlValue(c, value)});
    }
    if (directionRow >= 0)
        table.rows[std::size_t(directionRow)].value =
            directions.isEmpty() ? draw(137, u"No direction") : directions.join(u", "_s);
}

Table Builder::mainTable(const SetupData& data, int k) const {
    SetupData work = data;
    work.currentSlot = k;
    const MainArea& m = work.setups[work.currentSetup].banks[0].mainArea[k];
    Table t;
    t.title = draw(9 + k, k ? u"Main area 2" : u"Main area 1");
    t.colour = slotColour(k);
    t.rows.push_back(
        {diff(T::Model), m.model == 2 ? draw(27, u"Perspective") : draw(26, u"Object mode")});
    t.rows.push_back(
        {word(Word::Vertices), QString::number(std::clamp(m.pointCount, 0, kMaxPoints))});
    t.rows.push_back(
        {word(Word::References), QString::number(editor::ReferenceTool::objectCount(m))});
    panelRows(work, PanelPage::Main, t);
    // Without a second reference object the background rows say nothing.
    if (editor::ReferenceTool::objectCount(m) < 2) {
        const QString heading = m_t.caption(67, QString());
        if (!heading.isEmpty())
            std::erase_if(t.rows, [&](const Row& r) { return r.label.startsWith(heading); });
    }
    return t;
}

Table Builder::alarmTable(SetupData& work, int s, int m) const {
    work.currentSlot = m;
    const AlarmArea& a = work.setups[s].banks[0].alarmArea[m];
    Table t;
    t.title = draw(9 + m, u"Alarm area %1"_s.arg(m - 1));
    // Silver, as the picture draws every alarm area.
    t.colour = QColor(0xC0, 0xC0, 0xC0);
    const int mode = a.mode;
    t.rows.push_back(
        {word(Word::Mode), mode >= 3 && mode <= 5
                               ? draw(28 + mode - 3, std::array{u"Object detection", u"Area alarm",
                                                                u"Sabotage"}[mode - 3])
                               : QString::number(mode)});
    t.rows.push_back(
        {word(Word::Vertices), QString::number(std::clamp(a.pointCount, 0, kMaxPoints))});
    panelRows(work, editor::pageForSlot(work), t);
    auto link = [this](std::int32_t v) {
        if (v == 0) return draw(31, u"OFF");
        const int n = v & 0x7F;
        return (v & 0x80 ? draw(39, u"INACTIVE") : draw(32, u"ACTIVE")) + u' ' +
               draw(32 + n, u"Area %1"_s.arg(n));
    };
    if (mode != 5)
        t.rows.push_back({draw(52, u"Logical link"),
                          link(a.link1) + u' ' + draw(53, u"AND") + u' ' + link(a.link2)});
    t.rows.push_back({draw(100, u"Network:"), a.networkAlarm ? draw(132, u"Network alarm on")
                                                             : draw(133, u"Network alarm off")});
    t.rows.push_back({word(Word::AlarmCode),
                      alarm::codeHex(a) == u"none"_s ? word(Word::None) : alarm::codeHex(a)});
    const std::uint8_t* cgi = work.global.cgiString[s][m - 2];
    const int n = std::min<int>(cgi[0], 127);
    const QString command =
        fromWin1252(QByteArrayView(reinterpret_cast<const char*>(cgi + 1), qsizetype(n)));
    t.rows.push_back({word(Word::CgiCommand), command.isEmpty() ? word(Word::None) : command});
    return t;
}

Table Builder::countersTable(const SetupData& data, int s, SetupPage& page) const {
    Table t;
    t.title = word(Word::Counters);
    for (int z = 0; z < editor::kCounterZones; ++z) {
        const bool on = editor::counterEnabled(data, s, z);
        page.zonesShown[std::size_t(z)] = on;
        page.zones[std::size_t(z)] = editor::loadZone(data, s, z);
        QString value = onOff(on);
        if (on) {
            QStringList corners;
            for (const QPoint& p : page.zones[std::size_t(z)])
                corners << u"(%1,%2)"_s.arg(p.x()).arg(p.y());
            value += u": "_s + corners.join(u' ');
        }
        t.rows.push_back({word(Word::CounterZone).arg(z + 1), value});
    }
    t.rows.push_back({diff(T::CounterDeadTime), QString::number(data.global.counterDeadTime)});
    return t;
}

void Builder::setupPage(int s, SetupPage& page) const {
    page.heading = word(Word::Setup).arg(s + 1);
    page.pictureTitle = word(Word::PictureTitle).arg(s + 1);
    page.drawn = m_src.setup;
    wipeSecrets(page.drawn);
    page.drawn.currentSetup = s;
    page.drawn.currentBank = 0;
    page.drawn.currentSlot = 0;
    const Bank& bank = page.drawn.setups[s].banks[0];
    SetupData work = page.drawn;
    for (int k = 0; k < 2; ++k) {
        if (bank.mainArea[k].active != 1) continue;
        page.legend.push_back({slotColour(k), draw(9 + k, k ? u"Main area 2" : u"Main area 1")});
        page.tables.push_back(mainTable(work, k));
    }
    bool refs = false;
    for (int k = 0; k < 2; ++k)
        refs = refs || (bank.mainArea[k].active == 1 &&
                        editor::ReferenceTool::objectCount(bank.mainArea[k]) > 0);
    for (int m = 2; m < kSlots; ++m) {
        if (bank.alarmArea[m].active != 1) continue;
        page.legend.push_back(
            {QColor(0xC0, 0xC0, 0xC0), draw(9 + m, u"Alarm area %1"_s.arg(m - 1))});
        page.tables.push_back(alarmTable(work, s, m));
    }
    if (page.tables.empty()) page.empty = word(Word::NoActiveArea);
    if (refs) page.legend.push_back({slotColour(0), word(Word::References)});
    Table counters = countersTable(page.drawn, s, page);
    for (int z = 0; z < editor::kCounterZones; ++z)
        if (page.zonesShown[std::size_t(z)])
            page.legend.push_back({editor::zoneBodyColour(z), word(Word::CounterZone).arg(z + 1)});
    page.tables.push_back(std::move(counters));
}

Table Builder::alarmTransmission() const {
    const GlobalBlock& g = m_src.setup.global;
    Table t;
    t.title = word(Word::AlarmTransmission);
    auto row = [&t](const QString& l, const QString& v) { t.rows.push_back({l, v}); };
    auto ip = [](const std::int32_t* a) {
        return u"%1.%2.%3.%4"_s.arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
    };
    auto counted = [this](const std::uint8_t* field, int capacity) {
        const int n = std::min<int>(field[0], capacity);
        const QString s =
            fromWin1252(QByteArrayView(reinterpret_cast<const char*>(field + 1), qsizetype(n)));
        return s.isEmpty() ? word(Word::None) : s;
    };
    row(diff(T::SetupSwitching),
        g.syncMode == 1 ? m_t.diff()[T::SyncTwilight] : m_t.diff()[T::SyncTimeServer]);
    row(diff(T::ManagementSystem), QString::number(g.managementSystem));
    row(diff(T::ManagementIndex), QString::number(g.managementIndex + 1));
    row(diff(T::AlarmOverTcp), onOff(g.alarmOverTcp));
    row(diff(T::AlarmReceiverAddress), ip(g.alarmReceiverIp));
    row(diff(T::AlarmReceiverPort), QString::number(g.alarmReceiverPort));
    row(diff(T::RelayBreakContact), onOff(g.relayBreakContact));
    row(diff(T::ContactBreakContact), onOff(g.contactBreakContact));
    row(diff(T::RelayResetTime), listed(kResetTimes, 12, g.relayResetTime));
    row(diff(T::VdsProtocol), onOff(g.vdsActive));
    row(diff(T::VdsReceiverType), QString::number(g.vdsReceiverType));
    for (int i = 0; i < 3; ++i)
        row(diff(T::VdsBaseAddress).arg(i + 1), QString::number(g.vdsBaseAddress[i]));
    row(diff(T::VdsClientAddress), QString::number(g.vdsClientAddress));
    row(diff(T::VdsSabotageAlarm), onOff(g.vdsSabotageAlarm));
    for (int s = 0; s < 2; ++s) {
        const QString setup = capitalised(m_t.diff()[T::Setup].arg(s + 1)) + u" / "_s;
        row(setup + m_t.diff()[T::VdsAlarm], onOff(g.vdsAlarm[s]));
        row(setup + m_t.diff()[T::VdsGlobalAlarm], onOff(g.vdsGlobalAlarm[s]));
        row(setup + m_t.diff()[T::VdsPreAlarm], onOff(g.vdsPreAlarm[s]));
    }
    row(diff(T::CgiCommand), onOff(g.cgiCommandOn));
    row(diff(T::CgiLogin), onOff(g.cgiLoginOn));
    row(diff(T::CgiUser), counted(g.cgiUser, 20));
    row(diff(T::CgiPassword), g.cgiPassword[0] ? kMask : word(Word::None));
    row(diff(T::PictureObjectFrame), onOff(g.pictureObjectFrame));
    const int n = std::clamp<std::int32_t>(g.pictureCommandLength, 0, 40);
    const QString picture =
        fromWin1252(QByteArrayView(reinterpret_cast<const char*>(g.pictureCommand), n));
    row(diff(T::PictureCommand), picture.isEmpty() ? word(Word::None) : picture);
    return t;
}

Table Builder::thermalTracking() const {
    const GlobalBlock& g = m_src.setup.global;
    Table t;
    t.title = word(Word::ThermalTracking);
    auto row = [&t](const QString& l, const QString& v) { t.rows.push_back({l, v}); };
    row(diff(T::ThermalCamera), onOff(g.thermalActive));
    row(diff(T::ThermalMaker), QString::number(g.thermalMaker));
    row(diff(T::ThermalSuppression), onOff(g.thermalAlarmSuppression));
    row(diff(T::FfcControl), onOff(g.ffcControlOn));
    row(diff(T::FfcInterval), QString::number(g.ffcInterval));
    row(diff(T::Tracking), onOff(g.trackingActive));
    row(diff(T::DomeType), g.domeType < 9
                               ? m_t.diff()[static_cast<T>(int(T::DomeType0) + g.domeType)]
                               : QString::number(g.domeType));
    row(diff(T::TrackingMode), QString::number(g.trackingMode));
    row(diff(T::TrackingAlarmDependent), onOff(g.trackingAlarmDependent));
    row(diff(T::ZoomDistance), QString::number(g.zoomDistance));
    for (int dome = 0; dome < tracking::kDomes; ++dome) {
        const tracking::DomeAccess access = tracking::readDome(g, dome);
        const QString name = capitalised(m_t.diff()[T::Dome].arg(dome + 1)) + u' ';
        row(name + m_t.diff()[T::DomeAddress], u"%1.%2.%3.%4"_s.arg(access.ip[0])
                                                   .arg(access.ip[1])
                                                   .arg(access.ip[2])
                                                   .arg(access.ip[3]));
        row(name + m_t.diff()[T::DomePort], QString::number(tracking::domePort(g, dome)));
        row(name + m_t.diff()[T::DomeLogin], onOff(access.login));
        row(name + m_t.diff()[T::DomeUser],
            access.user.isEmpty() ? word(Word::None) : fromWin1252(access.user));
        row(name + m_t.diff()[T::DomePassword],
            access.password.isEmpty() ? word(Word::None) : kMask);
        row(name + m_t.diff()[T::HomePreset], QString::number(g.homePosition[2 * dome]));
        row(name + m_t.diff()[T::HomeTime], QString::number(g.homePosition[2 * dome + 1]));
    }
    for (int zone = 0; zone < 256; ++zone) {
        if (g.zonePreset[zone] == 0) continue;
        row(capitalised(
                m_t.diff()[T::TrackingZone].arg(zone + 1).arg(zone / 16 + 1).arg(zone % 16 + 1)),
            m_t.diff()[T::DomePreset].arg(g.zoneDome[zone] == 1 ? 2 : 1).arg(g.zonePreset[zone]));
    }
    return t;
}

void Builder::deviceTables(Report& r) const {
    const DeviceRecords& d = m_src.records;
    if (d.network) {
        const network::NetworkSettings& n = *d.network;
        Table t{word(Word::Network), {}, {}};
        t.rows = {{word(Word::IpAddress), network::ipv4Dotted(n.ip)},
                  {word(Word::SubnetMask), network::ipv4Dotted(n.mask)},
                  {word(Word::Gateway), network::ipv4Dotted(n.gateway)},
                  {word(Word::RemoteAddress), network::ipv4Dotted(n.remoteIp)},
                  {word(Word::RemotePort), QString::number(n.remotePort)},
                  {word(Word::Ports), u"%1, %2, %3"_s.arg(n.port1).arg(n.port2).arg(n.port3)},
                  {word(Word::Mac), n.mac ? network::macText(*n.mac, u':') : kUnknown},
                  {word(Word::Dhcp), yesNo(n.dhcp)},
                  {word(Word::DarkMode), yesNo(n.darkMode)},
                  {word(Word::AlarmStreamTime), seconds(n.alarmStreamSeconds)},
                  {word(Word::LanLink), u"%1 / %2"_s.arg(n.lanLink).arg(n.lanUse)}};
        r.device.push_back(std::move(t));
    }
    if (d.streaming) {
        const network::StreamingSettings& s = *d.streaming;
        Table t{word(Word::Streaming), {}, {}};
        t.rows = {{word(Word::StreamOn), yesNo(s.on)},
                  {word(Word::StreamAddress), maskedStreamAddress(s.address)},
                  {word(Word::MakerType), u"%1 / %2"_s.arg(s.makerCode).arg(s.typeIndex)},
                  {word(Word::CameraMac), network::macText(s.mac, u'-')},
                  {word(Word::MacLocked), yesNo(s.macLocked)},
                  {word(Word::VideoLoss), seconds(s.videoLossSeconds)},
                  {word(Word::Jpeg), yesNo(s.jpeg)},
                  {word(Word::DnsHost),
                   yesNo(s.dnsSearch) + u" / "_s +
                       (s.hostName.isEmpty() ? word(Word::None) : fromWin1252(s.hostName))}};
        r.device.push_back(std::move(t));
    }
    if (d.monitoring) {
        Table t{word(Word::Monitoring), {}, {}};
        t.rows = {{word(Word::CameraAddress), network::ipv4Dotted(d.monitoring->camera)},
                  {word(Word::RecorderAddress), network::ipv4Dotted(d.monitoring->recorder)}};
        r.device.push_back(std::move(t));
    }
    if (d.ntp) {
        const network::NtpSettings& n = *d.ntp;
        Table t{word(Word::TimeServer), {}, {}};
        t.rows = {{word(Word::OwnTimeServer),
                   n.ownServer ? network::ipv4Dotted(n.ownIp) : word(Word::No)},
                  {word(Word::Interval), word(Word::Hours).arg(n.intervalHours)},
                  {word(Word::TimeOffset), network::offsetText(n.offsetEntry)},
                  {word(Word::DaylightSaving), yesNo(n.daylightSaving)}};
        for (int i = 0; i < network::kServerRows; ++i)
            t.rows.push_back({word(Word::Server).arg(i + 1), n.servers[std::size_t(i)].isEmpty()
                                                                 ? word(Word::None)
                                                                 : n.servers[std::size_t(i)]});
        r.device.push_back(std::move(t));
    }
}

Report Builder::build() {
    Report r;
    r.title = word(Word::Title);
    r.subtitle = m_src.device
                     ? (m_src.device->name.isEmpty() ? m_src.device->host : m_src.device->name)
                     : m_src.fileName;
    r.facts = facts();
    r.picture = m_src.picture;
    r.noPicture = word(Word::NoPicture);
    r.objectLabel[0] = draw(118, u"Object 1");
    r.objectLabel[1] = draw(119, u"Object 2");
    for (int s = 0; s < 2; ++s) setupPage(s, r.setups[std::size_t(s)]);
    r.weekHeading = word(Word::ArmedTimes);
    r.week = schedule::buildWeekModel(m_src.setup);
    r.weekTexts = m_t.week();
    r.settings = {alarmTransmission(), thermalTracking()};
    if (m_src.device) {
        r.deviceHeading = word(Word::DeviceSettings);
        deviceTables(r);
    }
    r.none = word(Word::None);
    if (m_src.plan) {
        r.hasPlan = true;
        r.deviationsHeading = word(Word::Deviations);
        r.planLine = word(Word::Plan).arg(m_src.planName);
        // Read as: what the device holds against the plan. The comparison
        // never prints a password's characters, only that it changed.
        r.deviations = diffSetups(*m_src.plan, m_src.setup, m_t.diff());
    }
    r.pageFormat = word(Word::Page);
    r.footer = r.title + u" \u00B7 "_s + r.subtitle + u" \u00B7 "_s +
               (m_src.made.isValid() ? m_src.made.toString(u"dd.MM.yyyy HH:mm"_s) : QString());
    return r;
}

}  // namespace

void wipeSecrets(SetupData& data) {
    std::memset(data.global.cgiPassword, 0, sizeof data.global.cgiPassword);
    // A dome's record: address (4), login flag, user (length byte + 20),
    // password (length byte + 20).
    for (auto& dome : data.global.dome) std::memset(dome + 26, 0, 21);
}

QString maskedStreamAddress(const network::StreamAddressParts& parts) {
    network::StreamAddressParts shown = parts;
    // U+2022 is byte 0x95 in Windows-1252, the record's text form.
    if (!shown.password.isEmpty()) shown.password = QByteArray(4, '\x95');
    return network::rebuildStreamAddress(shown);
}

Report buildReport(const ReportSource& source, const ReportTexts& texts) {
    return Builder(source, texts).build();
}

}  // namespace quorva::report
