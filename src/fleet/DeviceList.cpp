#include "fleet/DeviceList.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <set>

#include "core/Text.h"
#include "network/AddressList.h"

using namespace Qt::StringLiterals;

namespace quorva::fleet {

QString defaultName(const QString& host, quint16 port) {
    return port == kDefaultPort ? host : u"%1-%2"_s.arg(host).arg(port);
}

bool parseAddress(const QString& word, QString& host, quint16& port, QString* error) {
    QString where = word;
    // "[::1]:8181" for an IPv6 address with a port.
    QString portText;
    if (where.startsWith(u'[')) {
        const qsizetype close = where.indexOf(u']');
        if (close < 0) {
            *error = u"'%1' has no closing ]"_s.arg(where);
            return false;
        }
        if (where.mid(close + 1).startsWith(u':')) portText = where.mid(close + 2);
        where = where.mid(1, close - 1);
    } else if (where.count(u':') == 1) {
        portText = where.section(u':', 1);
        where = where.section(u':', 0, 0);
    }
    host = where;
    if (!portText.isEmpty()) {
        bool ok = false;
        const int n = portText.toInt(&ok);
        if (!ok || n < 1 || n > 65535) {
            *error = u"'%1' is no port from 1 to 65535"_s.arg(portText);
            return false;
        }
        port = quint16(n);
    }
    return true;
}

bool parseDeviceLines(const QString& path, const QByteArray& bytes, std::vector<FleetDevice>& out,
                      QString* error) {
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0) line.truncate(hash);
        const QStringList cells = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (cells.isEmpty()) continue;
        auto bad = [&](const QString& what) {
            *error = u"%1:%2: %3"_s.arg(path).arg(n + 1).arg(what);
            return false;
        };
        FleetDevice d;
        QString what;
        if (!parseAddress(cells[0], d.host, d.port, &what)) return bad(what);
        for (qsizetype c = 1; c < cells.size(); ++c) {
            if (cells[c].startsWith(u"password-file="_s)) {
                d.passwordFile = cells[c].mid(14);
                if (d.passwordFile.isEmpty()) return bad(u"password-file= names no file"_s);
            } else if (d.name.isEmpty()) {
                d.name = cells[c];
            } else {
                return bad(u"'%1' is neither the name nor password-file=PATH"_s.arg(cells[c]));
            }
        }
        if (d.name.isEmpty()) d.name = defaultName(d.host, d.port);
        out.push_back(d);
    }
    return true;
}

bool parseNetworkIni(const QString& path, const QByteArray& bytes, std::vector<FleetDevice>& out,
                     QString* error) {
    const network::AddressListRead read = network::parseAddressList(bytes);
    if (read.status == network::AddressListRead::Status::Bad) {
        *error = u"%1: not a connection list"_s.arg(path);
        return false;
    }
    for (int r = 0; r < read.list.rowCount(); ++r) {
        const network::AddressList::Row& row = read.list.row(r);
        if (std::all_of(row.begin(), row.end(), [](const QString& c) { return c.isEmpty(); }))
            continue;
        const network::AddressChoice choice = network::chooseAddress(row);
        if (choice.verdict != network::AddressChoice::Verdict::Ok || choice.port < 1) {
            *error = u"%1: row %2 has no usable address and port"_s.arg(path).arg(r + 1);
            return false;
        }
        FleetDevice d;
        d.host = choice.hostField.isEmpty() ? choice.ipField : choice.hostField;
        d.port = quint16(choice.port);
        // A name is one word in the fleet's lines.
        d.name = row[network::AddressList::Label].simplified().replace(u' ', u'_');
        if (d.name.isEmpty()) d.name = defaultName(d.host, d.port);
        out.push_back(d);
    }
    return true;
}

bool readDevices(const QString& path, std::vector<FleetDevice>& out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = u"%1: %2"_s.arg(path, f.errorString());
        return false;
    }
    if (f.size() > 16 * 1024 * 1024) {
        *error = u"%1: larger than a device list can be"_s.arg(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    const bool ini = QFileInfo(path).fileName().compare(network::kNetworkIniName.toString(),
                                                        Qt::CaseInsensitive) == 0;
    if (!(ini ? parseNetworkIni(path, bytes, out, error)
              : parseDeviceLines(path, bytes, out, error)))
        return false;
    if (out.empty()) {
        *error = u"%1: no device in the list"_s.arg(path);
        return false;
    }
    std::set<QString> names;
    for (const FleetDevice& d : out)
        if (!names.insert(d.name).second) {
            *error = u"%1: the name %2 stands twice; names keep the devices' files apart"_s.arg(
                path, d.name);
            return false;
        }
    return true;
}

std::optional<QByteArray> readPasswordFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = u"%1: %2"_s.arg(path, f.errorString());
        return std::nullopt;
    }
    const QString first = QString::fromUtf8(f.read(4096)).section(u'\n', 0, 0);
    QString pw = first;
    if (pw.endsWith(u'\r')) pw.chop(1);
    if (pw.isEmpty()) {
        *error = u"%1: holds no password"_s.arg(path);
        return std::nullopt;
    }
    return toWin1252(pw);
}

}  // namespace quorva::fleet
