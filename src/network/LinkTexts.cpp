/*
 * Resolves a link text from its literal or from a message table entry, and builds the status text
 * for a failed connection by mapping socket errors to numbers.
 */
#include "network/LinkTexts.h"

using namespace Qt::StringLiterals;

namespace quorva::network {

QString LinkTables::text(const LinkText& t) const {
    // A non-empty literal takes precedence over the table entry.
    if (!t.literal.isEmpty()) return t.literal;
    // Any id other than Main or Transfer selects the connection table.
    const i18n::MessageTable* table = t.table == MessageTableId::Main       ? main
                                      : t.table == MessageTableId::Transfer ? transfer
                                                                            : connection;
    return table ? table->at(t.entry) : QString();
}

unsigned connectErrorNumber(QAbstractSocket::SocketError error) {
    using E = QAbstractSocket::SocketError;
    switch (error) {
        case E::ConnectionRefusedError:
            return 10061;
        case E::RemoteHostClosedError:
            return 10053;
        case E::HostNotFoundError:
            return 11001;
        case E::SocketAccessError:
            return 10013;
        case E::SocketResourceError:
            return 10055;
        case E::SocketTimeoutError:
            return 10060;
        case E::NetworkError:
            return 10065;
        case E::AddressInUseError:
            return 10048;
        case E::SocketAddressNotAvailableError:
            return 10049;
        case E::UnsupportedSocketOperationError:
            return 10045;
        // Fallback example: DatagramTooLargeError (6) gives 20007 and UnknownSocketError (-1)
        // gives 20000; the clamp at -1 keeps the sum from going below 20000.
        default:
            break;
    }
    // Anything else keeps Qt's code, moved clear of 0 (Qt's "unknown" is -1).
    return unsigned(20001 + std::max(-1, int(error)));
}

bool isProxyError(QAbstractSocket::SocketError error) {
    using E = QAbstractSocket::SocketError;
    return error == E::ProxyAuthenticationRequiredError ||
           error == E::ProxyConnectionRefusedError || error == E::ProxyConnectionClosedError ||
           error == E::ProxyConnectionTimeoutError || error == E::ProxyNotFoundError ||
           error == E::ProxyProtocolError;
}

QString connectFailedText(const QString& failedText, QAbstractSocket::SocketError error,
                          const QString& errorText) {
    // Proxy failures show the socket's text instead of a number; for other errors, failedText "X"
    // with a refused connection gives "X 10061!".
    if (isProxyError(error)) return failedText + u' ' + errorText;
    return failedText + u' ' + QString::number(connectErrorNumber(error)) + u'!';
}

}  // namespace quorva::network
