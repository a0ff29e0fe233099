#pragma once
// Every window of the program, created once in start-up order over one
// Session; the language file is applied after the last one exists. The
// program and the GUI tests build the same set.

#include <QString>

#include "alarm/TAlarmF.h"
#include "alarm/TThermalF.h"
#include "app/TCPassF.h"
#include "app/TForm1.h"
#include "app/TPassF.h"
#include "app/ui/LogAndCounters.h"
#include "core/TSendF.h"
#include "dvr/TDvrF.h"
#include "editor/TDrawF.h"
#include "firmware/TFirmF.h"
#include "i18n/TInfoF.h"
#include "live/TToolboxF.h"
#include "live/TVidF.h"
#include "network/TNetConF.h"
#include "network/TNetF.h"
#include "network/TUDPF.h"
#include "schedule/TCopyF.h"
#include "schedule/TTimeF.h"
#include "tracking/TTrackF.h"

namespace quorva {

struct Session;
class Prompts;
namespace i18n {
class Relabeler;
}

class MainWindows {
public:
    MainWindows(Session& session, Prompts& prompts, i18n::Relabeler& relabeler);

    // Applies `languageFile`, or the file Language.ini names when it is empty.
    // False when Language.ini is missing (the caller warns).
    bool applyLanguage(const QString& languageFile = {});

private:
    void attachSetupEditors();

public:
    Session& session;
    i18n::Relabeler& relabeler;
    TForm1 form1;
    TAlarmF alarm;
    TSendF send;
    TCPassF cpass;
    TDrawF draw;
    TFirmF firm;
    TInfoF info;
    TNetF net;
    TNetConF netconf;
    TPassF pass;
    TUDPF udp;
    TTimeF time;
    TVidF vid;
    TToolboxF toolbox;
    TThermalF thermal;
    TTrackF track;
    TDvrF dvr;
    TCopyF copy;
    LogAndCounters records;
};

}  // namespace quorva
