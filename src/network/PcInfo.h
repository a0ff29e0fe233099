#pragma once
// The PC's own host name and address, as the connection dialog's "PC INFO"
// shows them. Read from the local interfaces: nothing is sent on the network.

#include <QString>

namespace quorva::network {

struct PcInfo {
    QString hostName;
    QString address;  // dotted IPv4; the loopback address when the PC has no other
};

PcInfo localPcInfo();

}  // namespace quorva::network
