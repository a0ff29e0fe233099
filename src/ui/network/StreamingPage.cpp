/*
 * Builds the streaming tab and composes the stream address from maker, type, login and camera
 * octets. When the operator picks a maker or type, m_keepsReadTail is cleared and
 * composeStreamAddress builds the whole address. After showRead the flag is set, and later
 * rebuilds keep the port and path that the device gave. m_refreshing stops rebuilds while showRead
 * sets the controls. collect splits the address text back into the record and fails when it
 * cannot.
 */
#include "ui/network/StreamingPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::network::ui {

StreamingPage::StreamingPage(const CameraList& cameras, QWidget* parent)
    : QWidget(parent), m_cameras(cameras) {
    setObjectName(u"LMDTabSheet4"_s);

    m_on = new QCheckBox(u"an /aus"_s, this);
    m_on->setObjectName(u"LMDCheckBox3"_s);

    QGroupBox* makerGroup = group(this, u"LMDGroupBox10"_s, u"Hersteller"_s);
    m_maker = new QComboBox(makerGroup);
    m_maker->setObjectName(u"ComboBox1"_s);
    m_maker->setMinimumWidth(160);
    m_type = new QComboBox(makerGroup);
    m_type->setObjectName(u"ComboBox2"_s);
    m_type->setMinimumWidth(220);
    // The type list stays disabled until a maker other than the first is chosen.
    m_type->setEnabled(false);
    auto* mg = new QHBoxLayout(makerGroup);
    mg->addWidget(m_maker);
    mg->addWidget(caption(makerGroup, u"LMDSimpleLabel45"_s, u"Typ"_s));
    mg->addWidget(m_type, 1);

    m_address = new QLineEdit(this);
    m_address->setObjectName(u"LMDEdit4"_s);
    m_address->setMaxLength(128);
    // Read-only until the Edit box is checked.
    m_address->setReadOnly(true);
    m_edit = new QCheckBox(u"Edit"_s, this);
    m_edit->setObjectName(u"LMDCheckBox5"_s);
    m_jpeg = new QCheckBox(u"JPEG Mode"_s, this);
    m_jpeg->setObjectName(u"LMDCheckBox12"_s);

    QGroupBox* loginGroup = group(this, u"LMDGroupBox11"_s, u"Login"_s);
    m_login = new QCheckBox(loginGroup);
    m_login->setObjectName(u"LMDCheckBox4"_s);
    m_user = new QLineEdit(loginGroup);
    m_user->setObjectName(u"LMDEdit2"_s);
    m_password = new QLineEdit(loginGroup);
    m_password->setObjectName(u"LMDEdit3"_s);
    for (QLineEdit* e : {m_user, m_password}) {
        e->setMaxLength(kStreamLoginLength);
        // Disabled until the login box is checked.
        e->setEnabled(false);
    }
    auto* lg = new QGridLayout(loginGroup);
    lg->addWidget(m_login, 0, 0, 2, 1, Qt::AlignTop);
    lg->addWidget(caption(loginGroup, u"LMDSimpleLabel43"_s, u"Benutzername :"_s), 0, 1);
    lg->addWidget(m_user, 0, 2);
    lg->addWidget(caption(loginGroup, u"LMDSimpleLabel44"_s, u"Passwort :"_s), 1, 1);
    lg->addWidget(m_password, 1, 2);

    QGroupBox* cameraGroup = group(this, u"LMDGroupBox12"_s, u"Kamera"_s);
    m_camera = addressRow(cameraGroup, {u"LMDMaskEdit33"_s, u"LMDMaskEdit34"_s, u"LMDMaskEdit35"_s,
                                        u"LMDMaskEdit36"_s});
    // These octets are bound to no record; they only feed m_camera.texts() into the composed
    // address until a read replaces them.
    m_camera.show({192, 168, 1, 3});
    auto* cg = new QHBoxLayout(cameraGroup);
    cg->addWidget(caption(cameraGroup, u"LMDSimpleLabel33"_s, u" IP (Source) :"_s));
    cg->addWidget(m_camera.row, 1);

    QGroupBox* macGroup = group(this, u"LMDGroupBox13"_s, u"Kamera MAC Adresse"_s);
    m_locked = new QCheckBox(u"locked"_s, macGroup);
    m_locked->setObjectName(u"LMDCheckBox6"_s);
    // This text stays until a read replaces it, and collect parses whatever the field holds with
    // macFromText.
    m_mac = new QLineEdit(u"E7-BF-66-00-00-00"_s, macGroup);
    m_mac->setObjectName(u"LMDEdit5"_s);
    m_mac->setReadOnly(true);
    auto* xg = new QHBoxLayout(macGroup);
    xg->addWidget(m_mac, 1);
    xg->addWidget(m_locked);

    QGroupBox* lossGroup = group(this, u"LMDGroupBox15"_s, u"Video Ausfall Alarm"_s);
    m_videoLoss = new QComboBox(lossGroup);
    m_videoLoss->setObjectName(u"ComboBox4"_s);
    // As on the network tab, combo index i stands for kStreamSeconds[i].
    for (int s : kStreamSeconds) m_videoLoss->addItem(QString::number(s));
    auto* vg = new QHBoxLayout(lossGroup);
    vg->addWidget(caption(lossGroup, u"LMDSimpleLabel46"_s, u"nach"_s));
    vg->addWidget(m_videoLoss);
    vg->addWidget(caption(lossGroup, u"LMDSimpleLabel49"_s, u"sec"_s));
    vg->addStretch();

    QGroupBox* dnsGroup = group(this, u"LMDGroupBox17"_s, u"DNS Host Name"_s);
    m_dns = new QCheckBox(u"Suche an"_s, dnsGroup);
    m_dns->setObjectName(u"LMDCheckBox11"_s);
    m_hostName = new QLineEdit(dnsGroup);
    m_hostName->setObjectName(u"LMDEdit6"_s);
    m_hostName->setMaxLength(kStreamHostNameLength);
    auto* dg = new QHBoxLayout(dnsGroup);
    dg->addWidget(m_dns);
    dg->addWidget(m_hostName, 1);

    const SendReadRow buttons = sendReadRow(this, u"Settings senden"_s, u"LMDSpeedButton11"_s,
                                            u"Daten auslesen"_s, u"LMDSpeedButton12"_s);
    m_send = buttons.send;
    m_read = buttons.read;

    auto* addressLine = new QHBoxLayout;
    addressLine->addWidget(m_address, 1);
    addressLine->addWidget(m_edit);
    auto* middle = new QGridLayout;
    middle->addWidget(loginGroup, 0, 0);
    middle->addWidget(cameraGroup, 0, 1);
    middle->addWidget(macGroup, 1, 0);
    middle->addWidget(lossGroup, 1, 1);
    middle->addWidget(dnsGroup, 2, 0);
    middle->addWidget(m_jpeg, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_on);
    layout->addWidget(makerGroup);
    layout->addLayout(addressLine);
    layout->addLayout(middle);
    layout->addStretch();
    layout->addLayout(buttons.row);
    // The on box, the address line, JPEG mode and the buttons are not in this list, so they stay
    // enabled while streaming is off.
    m_switched = {makerGroup, loginGroup, cameraGroup, macGroup, lossGroup, dnsGroup};

    connect(m_on, &QCheckBox::toggled, this, &StreamingPage::streamingToggled);
    // activated fires only on an operator choice, not on setCurrentIndex, so clearing
    // m_keepsReadTail here marks a choice the operator made.
    connect(m_maker, &QComboBox::activated, this, [this](int index) {
        m_keepsReadTail = false;
        chooseMaker(index);
    });
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_keepsReadTail = false;
        m_typeIndex = index;
        rebuildAddress();
    });
    connect(m_edit, &QCheckBox::toggled, this, [this](bool on) { m_address->setReadOnly(!on); });
    // The login fields are enabled even during a refresh, so a read login shows as editable; only
    // the rebuild waits.
    connect(m_login, &QCheckBox::toggled, this, [this](bool on) {
        m_user->setEnabled(on);
        m_password->setEnabled(on);
        if (m_refreshing) return;
        reloadMakerWhileOn();
        rebuildAddress();
    });
    connect(m_videoLoss, &QComboBox::activated, this, [this] {
        reloadMakerWhileOn();
        rebuildAddress();
    });
    // textEdited fires only on typing, so showRead's setText calls start no rebuild.
    for (QLineEdit* e : {m_user, m_password, m_hostName})
        connect(e, &QLineEdit::textEdited, this, &StreamingPage::rebuildAddress);
    for (QLineEdit* f : m_camera.fields)
        connect(f, &QLineEdit::textEdited, this, &StreamingPage::rebuildAddress);
    // The page starts with streaming off and its groups disabled.
    streamingToggled(false);
}

void StreamingPage::loadMakers() {
    // With signals blocked, clear and addItem emit nothing. Index -1 leaves no maker chosen, and
    // the type list is left as it is.
    const QSignalBlocker block(m_maker);
    m_maker->clear();
    for (const CameraMaker& m : m_cameras.makers) m_maker->addItem(m.name);
    m_maker->setCurrentIndex(-1);
}

void StreamingPage::streamingToggled(bool on) {
    for (QGroupBox* g : std::as_const(m_switched)) g->setEnabled(on);
}

// An index out of range, -1 included, empties and disables the type list but keeps m_makerCode,
// m_rtsp and m_typeIndex. Index 0 clears the maker code but keeps m_rtsp and m_typeIndex. Any
// other maker sets code, RTSP and type index 0, even with an empty type list.
void StreamingPage::chooseMaker(int index) {
    const QSignalBlocker block(m_type);
    m_type->clear();
    if (index < 0 || index >= m_cameras.makers.size()) {
        m_type->setEnabled(false);
        return;
    }
    const CameraMaker& maker = m_cameras.makers[index];
    m_type->addItems(maker.types);
    if (index == 0) {
        // The first maker stands for "no maker": its lines are shown but
        // none is chosen and the list is not offered.
        m_type->setCurrentIndex(-1);
        m_type->setEnabled(false);
        m_makerCode = 0;
    } else {
        m_makerCode = maker.code.value_or(0);
        m_rtsp = maker.rtsp;
        m_type->setEnabled(true);
        m_type->setCurrentIndex(maker.types.isEmpty() ? -1 : 0);
        m_typeIndex = 0;
    }
    // Syncs the maker combo when the call came from code, such as showRead, without emitting
    // activated.
    if (m_maker->currentIndex() != index) {
        const QSignalBlocker blockMaker(m_maker);
        m_maker->setCurrentIndex(index);
    }
    if (!m_refreshing) rebuildAddress();
}

void StreamingPage::reloadMakerWhileOn() {
    // Reloading selects the maker's first type: the read type and path would
    // go without the operator choosing them.
    if (m_keepsReadTail) return;
    if (m_on->isChecked() && m_maker->currentIndex() >= 0) chooseMaker(m_maker->currentIndex());
}

void StreamingPage::alarmStreamingChanged() {
    reloadMakerWhileOn();
    rebuildAddress();
}

// Called while refreshing, it does nothing, so showRead's own address text stands.
void StreamingPage::rebuildAddress() {
    if (m_refreshing) return;
    if (m_keepsReadTail) {
        // The port and path as the address shows them now; an address that
        // cannot be split keeps its whole text, as the send will refuse it.
        const SplitResult now = splitStreamAddress(m_address->text());
        if (!now.parts) return;
        // An empty type is passed so that only the scheme, login and host are composed; the tail
        // of the current address is then appended.
        m_address->setText(composeStreamAddress(m_rtsp, m_login->isChecked(), m_user->text(),
                                                m_password->text(), m_camera.texts(), QString()) +
                           streamAddressTail(*now.parts));
        return;
    }
    // With no current type, the address is composed with an empty type.
    const QString type = m_type->currentIndex() >= 0 ? m_type->currentText() : QString();
    m_address->setText(composeStreamAddress(m_rtsp, m_login->isChecked(), m_user->text(),
                                            m_password->text(), m_camera.texts(), type));
}

QString StreamingPage::address() const {
    return m_address->text();
}

void StreamingPage::showRead(const StreamingSettings& s) {
    // Streaming off only unchecks the box; every other control keeps its current content.
    if (!s.on) {
        m_on->setChecked(false);
        return;
    }
    m_refreshing = true;
    m_address->setEnabled(true);
    m_address->clear();
    m_on->setChecked(true);
    m_camera.show(s.address.camera);
    m_login->setChecked(s.address.hasLogin);
    if (s.address.hasLogin) {
        m_user->setText(fromWin1252(s.address.user));
        m_password->setText(fromWin1252(s.address.password));
    }
    const std::optional<int> maker = m_cameras.makerWithCode(s.makerCode);
    // An unknown code gives -1, so the type list is emptied and disabled.
    chooseMaker(maker.value_or(-1));
    if (!maker) {
        const QSignalBlocker block(m_maker);
        m_maker->setCurrentIndex(-1);
    }
    // The record's code and RTSP flag override what chooseMaker set, so a send returns the values
    // that were read even when no listed maker has this code.
    m_makerCode = s.makerCode;
    m_rtsp = s.address.rtsp;
    if (maker && *maker > 0) {
        m_type->setEnabled(true);
        // A type index past the list's end shows no type, but m_typeIndex keeps it: with 3 types
        // and index 5, nothing is shown and 5 is sent back.
        m_type->setCurrentIndex(s.typeIndex < m_type->count() ? s.typeIndex : -1);
    } else {
        m_type->setEnabled(false);
        m_type->setCurrentIndex(-1);
    }
    m_typeIndex = s.typeIndex;
    m_mac->setText(macText(s.mac, u'-'));
    m_locked->setChecked(s.macLocked);
    const auto it = std::find(kStreamSeconds.begin(), kStreamSeconds.end(), s.videoLossSeconds);
    if (it != kStreamSeconds.end()) m_videoLoss->setCurrentIndex(int(it - kStreamSeconds.begin()));
    m_dns->setChecked(s.dnsSearch);
    // An empty host name in the record leaves the field's current text.
    if (!s.hostName.isEmpty()) m_hostName->setText(fromWin1252(s.hostName));
    m_jpeg->setChecked(s.jpeg);
    m_address->setText(rebuildStreamAddress(s.address));
    // Set after the address is written, so later login or camera edits keep the read port and
    // path.
    m_keepsReadTail = true;
    m_edit->setChecked(false);
    m_address->setReadOnly(true);
    m_refreshing = false;
}

// On failure s.on has already been written but nothing else. While off, the address, maker code
// and type index in s stay as the caller gave them, and the other fields are still filled.
bool StreamingPage::collect(StreamingSettings& s, QString* error) const {
    s.on = m_on->isChecked();
    if (s.on) {
        const SplitResult r = splitStreamAddress(m_address->text());
        if (!r.parts) {
            if (error) *error = r.error;
            return false;
        }
        s.address = *r.parts;
        s.makerCode = m_makerCode;
        s.typeIndex = m_typeIndex;
    }
    s.mac = macFromText(m_mac->text());
    s.macLocked = m_locked->isChecked();
    s.videoLossSeconds = m_videoLoss->currentText().toInt();
    s.jpeg = m_jpeg->isChecked();
    s.dnsSearch = m_dns->isChecked();
    // Cut to the record's length after the Win1252 conversion, so the limit counts bytes of the
    // encoded text.
    s.hostName = toWin1252(m_hostName->text()).left(kStreamHostNameLength);
    return true;
}

}  // namespace quorva::network::ui
