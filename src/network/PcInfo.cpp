#include "network/PcInfo.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace quorva::network {

PcInfo localPcInfo() {
    PcInfo info;
    info.hostName = QHostInfo::localHostName();
    // The address the host name stands for on the LAN: the first IPv4 address
    // of an interface that is up and not the loopback one.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                info.address = e.ip().toString();
                return info;
            }
        }
    }
    info.address = QHostAddress(QHostAddress::LocalHost).toString();
    return info;
}

}  // namespace quorva::network
