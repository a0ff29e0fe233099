/*
 * Provides a loopback peer that answers the link's frames as a script directs, and a Recorder that
 * turns every DeviceLink signal into text lines or typed lists a test can compare. The free
 * helpers textName, colourName and outcomeName give each line a stable form. kFlags maps each
 * PendingRequests bool to its field name through a pointer-to-member, so setFlags can raise flags
 * from a list of names and setFlagNames can read them back. Both walk the same table, so a flag
 * missing from kFlags can neither be set by name nor reported.
 */
#pragma once
// A scripted peer on loopback that answers the link's frames as a test
// tells it, and a recorder that turns the link's signals into lines a test
// can compare.

#include <functional>

#include <QtTest/qtestcase.h>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/DeviceLink.h"
#include "support/ScriptedPeer.h"
#include "support/TestTimings.h"

namespace linktest {

using namespace Qt::StringLiterals;

using quorva::test::replyFrame;
using quorva::test::ScriptedPeer;

inline QString textName(const quorva::LinkText& t) {
    // A non-empty literal always wins over the table reference, so a text carrying both prints
    // only the quoted literal.
    if (!t.literal.isEmpty()) return u"'%1'"_s.arg(t.literal);
    // Any table other than Main or Transfer prints as N, so an entry from an unlisted table cannot
    // be told apart from another table's by its letter.
    const char* table = t.table == quorva::MessageTableId::Main       ? "M"
                        : t.table == quorva::MessageTableId::Transfer ? "T"
                                                                      : "N";
    return QString::fromLatin1(table) + QString::number(t.entry);
}

// Anything that is not Green or Red prints as black, including any colour added later.
inline QString colourName(quorva::StatusColour c) {
    return c == quorva::StatusColour::Green ? u"green"_s
           : c == quorva::StatusColour::Red ? u"red"_s
                                            : u"black"_s;
}

inline QString outcomeName(quorva::LinkOutcome o) {
    switch (o) {
        case quorva::LinkOutcome::Done:
            return u"done"_s;
        case quorva::LinkOutcome::Refused:
            return u"refused"_s;
        case quorva::LinkOutcome::NoReply:
            return u"no-reply"_s;
        case quorva::LinkOutcome::ResultFailed:
            return u"result-failed"_s;
        case quorva::LinkOutcome::NoResult:
            return u"no-result"_s;
    }
    // Reached only for a value outside the listed enumerators, which then shows up as an empty
    // name in the recorded line.
    return {};
}

// Everything the windows would be told, one line per signal (progress values
// apart, they go to their own list).
struct Recorder {
    // Each connection uses the link as its context object, so it ends when the link is destroyed.
    // Each lambda holds this, so the Recorder must outlive every signal the link can still emit,
    // and a copy of a Recorder receives nothing.
    explicit Recorder(quorva::DeviceLink& link) {
        using L = quorva::DeviceLink;
        QObject::connect(&link, &L::transferCaption, &link,
                         [this](const quorva::LinkText& t) { add(u"caption "_s + textName(t)); });
        QObject::connect(&link, &L::transferStatusText, &link,
                         [this](const quorva::LinkText& t) { add(u"status "_s + textName(t)); });
        QObject::connect(&link, &L::transferStatusColour, &link,
                         [this](quorva::StatusColour c) { add(u"colour "_s + colourName(c)); });
        QObject::connect(&link, &L::progressRange, &link,
                         [this](int max) { add(u"range %1"_s.arg(max)); });
        // Progress values go to their own list rather than to lines, so a transfer that reports
        // many steps does not bury the other signals.
        QObject::connect(&link, &L::progressValue, &link, [this](int v) { progress.append(v); });
        // The close and the connection signals only bump counters; a test checks how many arrived,
        // not where they fall in the order.
        QObject::connect(&link, &L::transferDialogClose, &link, [this] { ++closes; });
        QObject::connect(
            &link, &L::messageBox, &link, [this](quorva::BoxKind k, const quorva::LinkText& t) {
                add((k == quorva::BoxKind::Warning ? u"warning "_s : u"info "_s) + textName(t));
            });
        QObject::connect(&link, &L::mainStatusText, &link,
                         [this](int panel, const quorva::LinkText& t, quorva::StatusColour c) {
                             // Produces lines such as panel2 'Ready' green, with the panel number,
                             // the text as textName gives it and the colour word.
                             add(u"panel%1 %2 %3"_s.arg(panel).arg(textName(t), colourName(c)));
                         });
        QObject::connect(&link, &L::requestFinished, &link,
                         [this](quorva::LinkRequest r, quorva::LinkOutcome o) {
                             // The outcome is stored twice: typed, with its request, in finished,
                             // and as a finished line, so its position among the other signals can
                             // be checked as well.
                             finished.append({r, o});
                             add(u"finished "_s + outcomeName(o));
                         });
        QObject::connect(&link, &L::connected, &link, [this] { ++connects; });
        QObject::connect(&link, &L::disconnected, &link, [this] { ++disconnects; });
        // The error text is dropped, so lines stay the same whatever message the socket layer
        // gives.
        QObject::connect(&link, &L::socketError, &link,
                         [this](const QString&) { add(u"socket error"_s); });
        QObject::connect(&link, &L::keepAliveResult, &link,
                         [this](bool ok) { keepAlive.append(ok); });
    }
    void add(const QString& line) { lines.append(line); }
    // Exact whole-line match only; a prefix such as status will not match status M3.
    bool has(const QString& line) const { return lines.contains(line); }

    QStringList lines;
    QList<int> progress;
    QList<std::pair<quorva::LinkRequest, quorva::LinkOutcome>> finished;
    QList<bool> keepAlive;
    int closes = 0;
    int connects = 0;
    int disconnects = 0;
};

// Every link test takes its timings from here, so the wait limits can be changed in one place.
inline quorva::Timings testTimings() {
    return quorva::test::generousTimings();
}

// clang-format off
inline const std::pair<const char*, bool quorva::PendingRequests::*> kFlags[] = {
    {"pendingLogRead", &quorva::PendingRequests::pendingLogRead},
    {"pendingSetupSend", &quorva::PendingRequests::pendingSetupSend},
    {"pendingFirmwareUpload", &quorva::PendingRequests::pendingFirmwareUpload},
    {"pendingSetupLoad", &quorva::PendingRequests::pendingSetupLoad},
    {"pendingReset", &quorva::PendingRequests::pendingReset},
    {"pendingCounterClear", &quorva::PendingRequests::pendingCounterClear},
    {"pendingCounterRead", &quorva::PendingRequests::pendingCounterRead},
    {"pendingLiveImage", &quorva::PendingRequests::pendingLiveImage},
    {"pendingDvrPicture", &quorva::PendingRequests::pendingDvrPicture},
    {"pendingDvrDatabase", &quorva::PendingRequests::pendingDvrDatabase},
    {"pendingClockSet", &quorva::PendingRequests::pendingClockSet},
    {"pendingNtpSend", &quorva::PendingRequests::pendingNtpSend},
    {"pendingNetworkRead", &quorva::PendingRequests::pendingNetworkRead},
    {"pendingNtpRead", &quorva::PendingRequests::pendingNtpRead},
    {"pendingSettingsRead", &quorva::PendingRequests::pendingSettingsRead},
    {"pendingFirmwareVersion", &quorva::PendingRequests::pendingFirmwareVersion},
    {"pendingNetworkSend", &quorva::PendingRequests::pendingNetworkSend},
    {"pendingPasswordChange", &quorva::PendingRequests::pendingPasswordChange},
    {"pendingSettingsSend", &quorva::PendingRequests::pendingSettingsSend},
    {"pendingTimeRead", &quorva::PendingRequests::pendingTimeRead},
    {"awaitingResult", &quorva::PendingRequests::awaitingResult},
    {"pendingLogin", &quorva::PendingRequests::pendingLogin},
    {"pendingTemperature", &quorva::PendingRequests::pendingTemperature},
    {"pendingKeepAlive", &quorva::PendingRequests::pendingKeepAlive},
    {"pendingCameraScan", &quorva::PendingRequests::pendingCameraScan},
};
// clang-format on

inline void setFlags(quorva::PendingRequests& p, const QStringList& names) {
    // Names are matched exactly against kFlags. The inner loop does not stop at a match, and
    // setting a flag twice is harmless, so a repeated name in the list does no harm.
    for (const QString& n : names) {
        bool found = false;
        for (const auto& [name, member] : kFlags)
            if (n == QLatin1StringView(name)) {
                p.*member = true;
                found = true;
            }
        // An unknown name fails the test with that name as the message. QVERIFY2 returns from
        // setFlags only, so the names after it stay unset and the calling test keeps running.
        QVERIFY2(found, qPrintable(n));
    }
}

// The result follows kFlags order rather than the order the flags were set, so a test should list
// the expected names in kFlags order. No flags set gives an empty list.
inline QStringList setFlagNames(const quorva::PendingRequests& p) {
    QStringList out;
    for (const auto& [name, member] : kFlags)
        if (p.*member) out.append(QString::fromLatin1(name));
    return out;
}

}  // namespace linktest
