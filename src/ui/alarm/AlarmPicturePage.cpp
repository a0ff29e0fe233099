/*
 * Shows the alarm picture settings of the global block and writes each change into the shared edit
 * copy at once. It then emits edited so the dialog refreshes every control, this page included
 * through refresh(). Changes to the command edit are caught by an event filter instead of a text
 * signal.
 */
#include "ui/alarm/AlarmPicturePage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/AlarmRules.h"
#include "ui/alarm/AlarmControls.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

using widgets::button;
using widgets::label;
using widgets::named;

}  // namespace

AlarmPicturePage::AlarmPicturePage(AlarmEditCopy& edit, QWidget* parent)
    : QWidget(parent), m_edit(edit) {
    setObjectName(u"LMDTabSheet4"_s);
    auto* group = named(new QGroupBox(u"Bild Setup"_s, this), u"LMDGroupBox8"_s);
    m_objectFrame = checkBox(u"LMDCheckBox15"_s, u"Objektrahmen einblenden"_s, group);
    m_pictureCommand = named(new QLineEdit(group), u"LMDEdit2"_s);
    m_pictureCommand->setMaxLength(kPictureCommandBytes);
    m_pictureCommand->setMinimumWidth(320);
    m_pictureCommand->installEventFilter(this);
    m_remoteIp = button(u"LMDSpeedButton4"_s, u"Remote IP"_s, group);
    // Disabled until setRemoteIpEnabled(true) is called, which the dialog does when it is given a
    // handler.
    m_remoteIp->setEnabled(false);
    connect(m_remoteIp, &QPushButton::clicked, this, &AlarmPicturePage::remoteIpRequested);
    connect(m_objectFrame, &QCheckBox::clicked, this, [this](bool on) {
        m_edit.global().pictureObjectFrame = on ? 1 : 0;
        Q_EMIT edited();
    });
    auto* gl = new QGridLayout(group);
    gl->addWidget(m_objectFrame, 0, 0, 1, 2);
    gl->addWidget(label(u"LMDSimpleLabel17"_s, u"Bildkommando (DVR):"_s, group), 1, 0);
    gl->addWidget(m_pictureCommand, 1, 1);
    gl->addWidget(m_remoteIp, 2, 1, Qt::AlignLeft);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group, 0, Qt::AlignLeft);
    v->addStretch(1);
}

void AlarmPicturePage::refresh() {
    const GlobalBlock& g = m_edit.global();
    setChecked(m_objectFrame, g.pictureObjectFrame == 1);
    // setEditText leaves the caret in place, because this refresh runs after every key the
    // operator releases in the edit.
    setEditText(m_pictureCommand, pictureCommandText(g));
}

void AlarmPicturePage::setRemoteIpEnabled(bool enabled) {
    m_remoteIp->setEnabled(enabled);
}

bool AlarmPicturePage::eventFilter(QObject* watched, QEvent* event) {
    // Each key release stores the whole text through storePictureCommand and refreshes the dialog;
    // the event is never consumed, so the edit still handles it as usual.
    if (event->type() == QEvent::KeyRelease && watched == m_pictureCommand) {
        storePictureCommand(m_edit.global(), m_pictureCommand->text());
        Q_EMIT edited();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorva::alarm
