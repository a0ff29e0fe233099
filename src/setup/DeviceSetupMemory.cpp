#include "setup/DeviceSetupMemory.h"

#include <QTcpSocket>

#include "core/DeviceLink.h"

using namespace Qt::StringLiterals;

namespace quorva {

DeviceSetupMemory::DeviceSetupMemory(DeviceLink& link, const SetupData& setup, QObject* parent)
    : QObject(parent), m_link(link), m_setup(setup) {
    connect(&link, &DeviceLink::setupLoaded, this, [this](DecodeStatus status) {
        if (status == DecodeStatus::Ok)
            m_known.insert(peer(), std::make_shared<const SetupData>(m_setup));
        else
            m_known.remove(peer());
    });
    connect(&link, &DeviceLink::requestFinished, this,
            [this](LinkRequest request, LinkOutcome outcome) {
                if (request != LinkRequest::SetupSend || !m_sending) return;
                if (outcome == LinkOutcome::Done)
                    m_known.insert(m_sendingTo, m_sending);
                else
                    m_known.remove(m_sendingTo);
                m_sending.reset();
            });
}

DeviceSetupMemory::~DeviceSetupMemory() = default;

QString DeviceSetupMemory::peer() const {
    const QTcpSocket* s = m_link.socket();
    return u"%1:%2"_s.arg(s->peerAddress().toString()).arg(s->peerPort());
}

const SetupData* DeviceSetupMemory::known() const {
    if (!m_link.isConnected()) return nullptr;
    const auto it = m_known.constFind(peer());
    return it == m_known.constEnd() ? nullptr : it->get();
}

void DeviceSetupMemory::sending() {
    m_sending = std::make_shared<const SetupData>(m_setup);
    m_sendingTo = peer();
}

}  // namespace quorva
