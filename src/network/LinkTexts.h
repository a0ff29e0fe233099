#pragma once
// Turns the link's texts (a message table entry, or a fixed text) into what
// the windows show, and the connection dialog's status texts for a failed
// connection attempt.

#include <QAbstractSocket>
#include <QString>

#include "core/DeviceLink.h"
#include "i18n/MessageTable.h"

namespace quorva::network {

// The three tables the link names entries of. A missing table reads as empty.
struct LinkTables {
    const i18n::MessageTable* main = nullptr;
    const i18n::MessageTable* transfer = nullptr;
    const i18n::MessageTable* connection = nullptr;

    QString text(const LinkText& t) const;
};

// The number shown after a failed connection attempt. The operators' notes
// and the device documentation speak of the system's socket error numbers
// (10061 refused, 10060 timed out, ...); Qt's own codes start at 0 for
// "refused", which would read as "no error".
unsigned connectErrorNumber(QAbstractSocket::SocketError error);
bool isProxyError(QAbstractSocket::SocketError error);

// Status panel 1 after a failed attempt: `failedText`, a blank, then the error
// number and "!", or for a proxy failure the socket's error text.
QString connectFailedText(const QString& failedText, QAbstractSocket::SocketError error,
                          const QString& errorText);

}  // namespace quorva::network
