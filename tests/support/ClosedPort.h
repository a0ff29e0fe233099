#pragma once
// A loopback port that was free a moment ago: nothing listens there, so a
// connection to it is refused at once. 0 if no port could be had.

#include <QTcpServer>

namespace quorva::test {

inline quint16 closedLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

}  // namespace quorva::test
