#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

QString commandName(int cmd) {
    switch (cmd) {
        case 83:
            return u"setup upload"_s;
        case 96:
            return u"firmware upload"_s;
        case 107:
            return u"setup download"_s;
        case 112:
            return u"NTP write"_s;
        case 113:
            return u"NTP read"_s;
        case 114:
            return u"network write"_s;
        case 115:
            return u"network read"_s;
        case 116:
            return u"monitoring write"_s;
        case 117:
            return u"monitoring read"_s;
        case 118:
            return u"time read"_s;
        case 119:
            return u"login"_s;
        case 120:
            return u"password change"_s;
        case 121:
            return u"firmware version"_s;
        case 122:
            return u"clock"_s;
        case 128:
            return u"keep-alive"_s;
        case 129:
            return u"camera scan"_s;
        case 160:
            return u"streaming write"_s;
        case 161:
            return u"streaming read"_s;
        case 165:
            return u"temperature"_s;
        case 171:
            return u"counter download"_s;
        case 172:
            return u"counter clear"_s;
        case 174:
            return u"preset test"_s;
        case 175:
            return u"manual event"_s;
        case 191:
            return u"reset"_s;
        default:
            return u"unknown command"_s;
    }
}

}  // namespace kvtsim
