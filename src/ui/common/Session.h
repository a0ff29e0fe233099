#pragma once
// What the windows share for the whole run: the setup, the device link, the
// texts of the language in force, the program folder, the timings and the
// clock. Created once at start and handed to every window.

#include <functional>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "core/DeviceLink.h"
#include "core/LinkReconnect.h"
#include "core/Timings.h"
#include "i18n/LanguageSet.h"
#include "network/Discovery.h"
#include "setup/SetupData.h"
#include "setup/SetupHistory.h"
#include "setup/SetupImage.h"

namespace quorva {

struct Session {
    explicit Session(QString folder, Timings t = {})
        : programFolder(std::move(folder)),
          timings(t),
          link(quorva::setupImageReader(setup), timings) {}

    QString programFolder;
    Timings timings;
    SetupData setup;
    // The steps of the setup's edits since it was loaded.
    SetupHistory history{setup};
    DeviceLink link;
    // Makes a dropped connection again when its connection list entry asks for it.
    LinkReconnector reconnector{link};
    i18n::LanguageSet language;
    // Where discovery broadcasts (255.255.255.255, port 4576 unless started otherwise).
    network::DiscoverySettings discovery;
    // The PC's clock and time zone; tests set their own.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QTimeZone zone = QTimeZone::systemTimeZone();
};

}  // namespace quorva
