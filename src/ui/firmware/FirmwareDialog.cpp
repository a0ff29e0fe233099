/*
 * Builds the firmware window and drives two exchanges with the device through DeviceLink and the
 * TransferDialog. readVersion clears the labels, marks a version request pending, prepares the
 * frame and starts the transfer. The reply arrives later through the handler the constructor
 * registers, which fills the labels. programFirmware asks for a .bin file, reads at most one byte
 * beyond the size limit and checks it. It then asks for confirmation, stamps the programming time
 * into the copy in memory and hands that copy to the link before the transfer starts.
 */
#include "ui/firmware/FirmwareDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/BoundedRead.h"
#include "core/ByteIO.h"
#include "firmware/FirmwareImage.h"
#include "ui/common/NamedWidgets.h"
#include "ui/link/TransferDialog.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFirmware, "quorva.firmware", QtInfoMsg)

namespace quorva {

namespace {

using widgets::button;
using widgets::label;

// Placeholder for the three release labels until a decoded reply replaces it.
const QString kNoValue = u"------"_s;

}  // namespace

FirmwareDialog::FirmwareDialog(DeviceLink& link, TransferDialog& transfer,
                               const i18n::MessageTable& messages, Prompts& prompts,
                               QString programFolder, Clock now, QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_transfer(transfer),
      m_messages(messages),
      m_prompts(prompts),
      m_programFolder(std::move(programFolder)),
      m_now(std::move(now)) {
    setObjectName(u"TFirmF"_s);
    setWindowTitle(u"Firmware"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();
    resetLabels();
    connect(m_readVersion, &QPushButton::clicked, this, &FirmwareDialog::readVersion);
    connect(m_program, &QPushButton::clicked, this, &FirmwareDialog::programFirmware);
    connect(m_close, &QPushButton::clicked, this, &FirmwareDialog::close);
    // Replies of the firmware-version kind are routed here, always exactly one block long.
    m_link.setDataReplyHandler(
        DataReplyKind::FirmwareVersion,
        [this](std::span<const std::uint8_t, kBlockSize> reply) { versionReply(reply); });
}

void FirmwareDialog::buildWindow() {
    auto* release = new QGroupBox(u"Release"_s, this);
    release->setObjectName(u"LMDGroupBox3"_s);
    m_readVersion = button(u"LMDSpeedButton2"_s, u"Version auslesen"_s, release);
    m_release = label(u"LMDLabel4"_s, {}, release);
    m_created = label(u"LMDLabel5"_s, {}, release);
    m_programmed = label(u"LMDLabel6"_s, {}, release);
    for (QLabel* l : {m_release, m_created, m_programmed}) l->setMinimumWidth(170);
    auto* rg = new QGridLayout(release);
    rg->addWidget(label(u"LMDLabel2"_s, u"Version:"_s, release), 0, 0);
    rg->addWidget(m_release, 0, 1);
    rg->addWidget(label(u"LMDLabel3"_s, u"Erstellt:"_s, release), 1, 0);
    rg->addWidget(m_created, 1, 1);
    rg->addWidget(label(u"LMDLabel1"_s, u"Programmiert:"_s, release), 2, 0);
    rg->addWidget(m_programmed, 2, 1);
    rg->addWidget(m_readVersion, 3, 0, 1, 2);
    rg->setColumnStretch(1, 1);

    auto* program = new QGroupBox(u"Firmware programmieren"_s, this);
    program->setObjectName(u"LMDGroupBox1"_s);
    m_program = button(u"LMDSpeedButton3"_s, u"Firmware programmieren"_s, program);
    auto* pg = new QVBoxLayout(program);
    pg->addWidget(m_program);

    m_close = button(u"LMDSpeedButton1"_s, u"Schliessen"_s, this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);
    body->addWidget(release);
    body->addWidget(program);
    body->addLayout(bottom);
}

void FirmwareDialog::resetLabels() {
    for (QLabel* l : {m_release, m_created, m_programmed}) l->setText(kNoValue);
}

void FirmwareDialog::readVersion() {
    resetLabels();
    // The pending flag is set before the frame is prepared and the transfer started.
    m_link.pending().pendingFirmwareVersion = true;
    m_link.prepareFrame(firmware::buildVersionFrame());
    m_transfer.startTransfer();
}

void FirmwareDialog::versionReply(std::span<const std::uint8_t, kBlockSize> reply) {
    const auto header = firmware::decodeFirmwareHeader(reply);
    // An undecodable reply shows message entry 0 and leaves the placeholders set by readVersion.
    if (!header) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(0));
        return;
    }
    m_release->setText(firmware::releaseText(*header));
    m_created->setText(firmware::createdText(*header));
    // Without a programming time in the header, that label keeps its placeholder.
    if (const auto programmed = firmware::programmedText(*header))
        m_programmed->setText(*programmed);
}

void FirmwareDialog::programFirmware() {
    const QString path = m_prompts.openFileName(windowTitle(), m_programFolder, u"bin (*.bin)"_s);
    // An empty path ends here with nothing shown.
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompts.message(Prompts::Icon::Warning, windowTitle(),
                          u"%1:\n%2"_s.arg(QFileInfo(path).fileName(), file.errorString()));
        return;
    }
    // One byte more than fits is enough to know it does not.
    QByteArray image = readAtMost(file, qint64(firmware::kMaxImageSize) + 1);
    // With the 500000-byte limit, a 600000-byte file yields 500001 bytes in memory, which is over
    // the limit, so the oversize case below is reached without reading the whole file.
    file.close();
    // Only Ok continues; each other result shows a message and returns.
    switch (firmware::checkImage(bytesOf(image))) {
        case firmware::ImageCheck::Ok:
            break;
        case firmware::ImageCheck::NoMagic:
            m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(1));
            return;
        case firmware::ImageCheck::TooShort:
        case firmware::ImageCheck::TooLong:
            // The upload area holds 500000 bytes, and an image needs its whole header.
            m_prompts.message(
                Prompts::Icon::Information, windowTitle(),
                entry(1) + u"\n\n"_s +
                    u"(%1 Bytes; erlaubt sind %2 bis %3 Bytes)"_s.arg(QFileInfo(path).size())
                        .arg(firmware::kFirmwareHeaderSize)
                        .arg(firmware::kMaxImageSize));
            return;
    }
    // Reached only after checkImage returned Ok for these same bytes.
    const auto header = firmware::decodeFirmwareHeader(bytesOf(image));
    const QString question = firmware::programmingQuestion({entry(2), entry(3), entry(4), entry(5)},
                                                           QFileInfo(path).fileName(), *header);
    // Declining sends nothing and leaves lastImage unchanged.
    if (!m_prompts.ask(windowTitle(), question)) return;

    // Only the copy in memory carries the time of programming.
    firmware::stampProgrammingTime(bytesOf(image), m_now());
    // If the link does not accept the image, no transfer starts and m_image keeps the previous
    // image.
    if (!m_link.prepareFirmwareUpload(bytesOf(image))) return;
    // Stored only after the link accepted it, so lastImage holds the stamped bytes that went to
    // the upload area.
    m_image = image;
    qCInfo(lcFirmware) << "programming" << path << image.size() << "bytes";
    // The upload flag is set before the transfer starts, in the same order readVersion uses.
    m_link.pending().pendingFirmwareUpload = true;
    m_transfer.startTransfer();
}

}  // namespace quorva
