#include "ui/schedule/CopyZoneDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "schedule/CopyZone.h"

using namespace Qt::StringLiterals;

namespace quorva {

CopyZoneDialog::CopyZoneDialog(SetupData& setup, const i18n::MessageTable& messages,
                               Prompts& prompts, int copyDoneMs, QWidget* parent)
    : QDialog(parent), m_data(setup), m_messages(messages), m_prompts(prompts) {
    setObjectName(u"TCopyF"_s);
    setWindowTitle(u"Zeitzone kopieren"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_timer.setObjectName(u"Timer1"_s);
    m_timer.setSingleShot(true);
    m_timer.setInterval(copyDoneMs);
    connect(&m_timer, &QTimer::timeout, this, &CopyZoneDialog::done);
    buildWindow();
}

void CopyZoneDialog::buildWindow() {
    auto* top = new QVBoxLayout(this);
    auto* box = new QGroupBox(u"Datensatz kopieren"_s, this);
    box->setObjectName(u"LMDGroupBox3"_s);
    auto* row = new QHBoxLayout(box);
    auto group = [&](const QString& name, const QString& title, QRadioButton** buttons) {
        auto* g = new QGroupBox(title, box);
        g->setObjectName(name);
        auto* v = new QVBoxLayout(g);
        for (int i = 0; i < 2; ++i) {
            buttons[i] = new QRadioButton(u"Zeitzone %1"_s.arg(i + 1), g);
            v->addWidget(buttons[i]);
        }
        row->addWidget(g);
        return g;
    };
    group(u"LMDRadioGroup1"_s, u"Quelle"_s, m_source);
    QGroupBox* target = group(u"LMDRadioGroup2"_s, u"Ziel"_s, m_target);
    // The target is always the other setup; the operator chooses the source.
    target->setFocusPolicy(Qt::NoFocus);
    for (QRadioButton* b : m_target) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QRadioButton::clicked, this,
                [this] { m_target[1 - source()]->setChecked(true); });
    }
    m_source[0]->setChecked(true);
    m_target[1]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(m_source[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) m_target[1 - i]->setChecked(true);
        });
    auto* copyButton = new QPushButton(u"Kopieren"_s, box);
    copyButton->setObjectName(u"LMDSpeedButton8"_s);
    copyButton->setAutoDefault(false);
    row->addWidget(copyButton, 0, Qt::AlignVCenter);
    top->addWidget(box);
    auto* close = new QPushButton(u"Schließen"_s, this);
    close->setObjectName(u"LMDSpeedButton4"_s);
    close->setAutoDefault(false);
    top->addWidget(close, 0, Qt::AlignRight);
    connect(copyButton, &QPushButton::clicked, this, &CopyZoneDialog::copy);
    connect(close, &QPushButton::clicked, this, &CopyZoneDialog::reject);
}

int CopyZoneDialog::source() const {
    return m_source[1]->isChecked() ? 1 : 0;
}

void CopyZoneDialog::copy() {
    if (!m_prompts.askWarning(windowTitle(), m_messages.at(1))) return;
    schedule::copyTimeZone(m_data, source());
    m_timer.start();
    Q_EMIT copied();
}

void CopyZoneDialog::done() {
    m_timer.stop();
    m_prompts.message(Prompts::Icon::Information, windowTitle(), u"Zeitzone kopiert!"_s);
    reject();
}

}  // namespace quorva
