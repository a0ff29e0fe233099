// Reads any bytes as Cgi.ini, the operator's file of ready-made CGI commands:
// whatever it holds, at most 256 commands of at most 127 characters come out,
// none with a control character, and a cut file never yields a partial line.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QStringList>

#include "alarm/CgiIni.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::alarm;
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("quorva.*=false"));
        return true;
    }();
    (void)quiet;
    const QByteArrayView bytes(data, qsizetype(size));
    for (const bool cut : {false, true}) {
        const QStringList commands = parseCgiCommands(bytes, cut);
        if (commands.size() > kMaxCgiCommands) std::abort();
        for (const QString& c : commands) {
            if (c.size() > kMaxCgiCommandLength) std::abort();
            for (const QChar ch : c)
                if (ch.unicode() < 0x20) std::abort();
        }
        // A cut file gives the whole file's lines but its last, unended one.
        const QStringList whole = parseCgiCommands(bytes, false);
        if (cut && (commands.size() > whole.size() || commands != whole.first(commands.size())))
            std::abort();
    }
    return 0;
}
