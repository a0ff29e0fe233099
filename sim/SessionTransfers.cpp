// The block transfers: setup and firmware uploads (83, 96), setup and counter
// downloads (107, 171), and the dropped connection of the drop-after fault.

#include "core/ByteIO.h"
#include "sim/DeviceCore.h"
#include "sim/Session.h"
#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

bool Session::dropNow(Transfer& t) {
    const int limit = m_core.faults().dropAfter();
    if (limit < 0 || t.served < limit) return false;
    report(u"%1: connection dropped after %2 blocks (fault drop-after:%2)"_s
               .arg(commandName(t.command))
               .arg(limit));
    closeNow();
    return true;
}

void Session::handleUpload(int cmd, const QByteArray& frame) {
    quorva::ByteReader r{QByteArrayView(frame)};
    const int block = r.be16At(12);
    if (block == 0) {
        Transfer t;
        t.command = cmd;
        r.seek(4);
        t.total = r.be24();
        t.blocks = static_cast<int>(t.total / 1024 + 1);
        m_upload = t;
    }
    if (!m_upload || m_upload->command != cmd || block != m_upload->next) {
        report(u"%1: block %2 out of order: refused"_s.arg(commandName(cmd)).arg(block));
        reply(cmd, header(cmd, kNak));
        return;
    }
    Transfer& t = *m_upload;
    if (dropNow(t)) return;
    const int limit = cmd == 83 ? 65535 : (1 << 24);
    if ((block + 1) * 1024 <= limit + 1024) t.data.append(frame.mid(kHeader, 1024));
    ++t.served;
    ++t.next;
    const bool last = t.next == t.blocks;
    report(u"%1 (%2): block %3/%4"_s.arg(commandName(cmd)).arg(cmd).arg(block + 1).arg(t.blocks));
    if (!reply(cmd, header(cmd))) return;
    if (!last || m_core.faults().refuse(cmd) || m_core.faults().garbage(cmd)) return;

    char result = m_core.faults().result();
    const QByteArray payload = t.data.left(static_cast<qsizetype>(t.total));
    m_upload.reset();
    if (result == '0') {
        QString error;
        const bool ok = cmd == 83 ? m_core.acceptSetupImage(payload, &error)
                                  : m_core.acceptFirmware(payload, &error);
        if (!ok) {
            result = '1';
            report(u"%1: rejected: %2"_s.arg(commandName(cmd), error));
        } else {
            report(u"%1: %2 bytes stored"_s.arg(commandName(cmd)).arg(payload.size()));
        }
    }
    sendResultLater(cmd, result);
}

void Session::handleDownload(int cmd, const QByteArray& frame) {
    quorva::ByteReader r{QByteArrayView(frame)};
    const int block = r.be16At(12);
    if (block == 0 || !m_download || m_download->command != cmd) {
        Transfer t;
        t.command = cmd;
        t.data = cmd == 107 ? m_core.setupImage() : m_core.counters().data();
        t.total = static_cast<std::uint32_t>(t.data.size());
        t.blocks = static_cast<int>(t.total / 1024 + 1);
        m_download = t;
    }
    Transfer& t = *m_download;
    if (dropNow(t)) return;
    QByteArray out = header(cmd);
    if (cmd == 107) {
        out[5] = static_cast<char>(t.total >> 8);
        out[6] = static_cast<char>(t.total);
    } else {
        out[4] = static_cast<char>(t.total >> 16);
        out[5] = static_cast<char>(t.total >> 8);
        out[6] = static_cast<char>(t.total);
    }
    out[12] = static_cast<char>(block >> 8);
    out[13] = static_cast<char>(block);
    QByteArray data = t.data.mid(static_cast<qsizetype>(block) * 1024, 1024);
    data.append(QByteArray(1024 - data.size(), '\0'));
    ++t.served;
    report(u"%1 (%2): block %3/%4"_s.arg(commandName(cmd)).arg(cmd).arg(block + 1).arg(t.blocks));
    // The length sits in bytes 5-6 (setup) or 4-6 (counters).
    reply(cmd, out + data,
          {.ack = 2, .block = 12, .length = cmd == 107 ? 5 : 4, .lengthBytes = cmd == 107 ? 2 : 3});
}

}  // namespace kvtsim
