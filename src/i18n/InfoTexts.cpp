#include "i18n/InfoTexts.h"

#include <QDir>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace quorva::i18n {

QString versionLabel(const std::array<std::uint8_t, 3>& v) {
    return u"V%1.%2%3"_s.arg(v[0]).arg(v[1]).arg(v[2]);
}

QString logoFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(u"KORVEL.bmp"_s);
}

QString systemLine() {
    return QSysInfo::prettyProductName() + u" ("_s + QSysInfo::kernelType() + u' ' +
           QSysInfo::kernelVersion() + u", "_s + QSysInfo::currentCpuArchitecture() + u')';
}

QString temperatureLabel(std::optional<int> degrees) {
    return (degrees ? QString::number(*degrees) : u"--"_s) + u" °C"_s;
}

Frame buildTemperatureFrame() {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kCommand] = command::kTemperature;
    f[6] = 16;
    return f;
}

}  // namespace quorva::i18n
