#pragma once
// What the link window tests share: the link with shortened timings, message
// tables whose entries name themselves ("M22", "T5", "N9"), a recorder of the
// link's message boxes, and a peer on loopback that answers frames as a test
// scripts it.

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

#include "core/DeviceLink.h"
#include "i18n/MessageTable.h"
#include "network/LinkTexts.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "support/ScriptedPeer.h"
#include "support/ScriptedPrompts.h"
#include "support/TestTimings.h"

namespace linkui {

using namespace Qt::StringLiterals;

inline quorva::i18n::MessageTable namedTable(int size, QChar prefix) {
    quorva::i18n::MessageTable t(size);
    for (int i = 0; i < size; ++i) t.set(i, QString(prefix) + QString::number(i));
    return t;
}

inline quorva::Timings testTimings() {
    return quorva::test::generousTimings();
}

// The link and the texts the windows are built over. The link's message
// boxes go to the scripted prompts as the main window would show them.
struct Rig {
    explicit Rig(quorva::Timings t = testTimings())
        : timings(t),
          setup(std::make_unique<quorva::SetupData>()),
          link(quorva::setupImageReader(*setup), timings),
          mainTable(namedTable(32, u'M')),
          sendTable(namedTable(25, u'T')),
          netTable(namedTable(20, u'N')),
          tables{&mainTable, &sendTable, &netTable} {
        QObject::connect(&link, &quorva::DeviceLink::messageBox, &link,
                         [this](quorva::BoxKind kind, const quorva::LinkText& text) {
                             prompts.message(kind == quorva::BoxKind::Warning
                                                 ? quorva::Prompts::Icon::Warning
                                                 : quorva::Prompts::Icon::Information,
                                             {}, tables.text(text));
                         });
    }

    quorva::Timings timings;
    std::unique_ptr<quorva::SetupData> setup;
    quorva::DeviceLink link;
    quorva::i18n::MessageTable mainTable;
    quorva::i18n::MessageTable sendTable;
    quorva::i18n::MessageTable netTable;
    quorva::network::LinkTables tables;
    quorva::test::ScriptedPrompts prompts;
};

using Peer = quorva::test::ScriptedPeer;
using quorva::test::replyFrame;

template <typename T = QWidget>
T* child(QWidget* window, const QString& name) {
    T* w = window->findChild<T*>(name);
    if (!w) qWarning("no child %s", qPrintable(name));
    return w;
}

inline QString labelText(QWidget* window, const QString& name) {
    const QLabel* l = child<QLabel>(window, name);
    return l ? l->text() : u"<missing>"_s;
}

inline QColor labelColour(QWidget* window, const QString& name) {
    const QLabel* l = child<QLabel>(window, name);
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

inline void click(QWidget* window, const QString& name) {
    auto* b = child<QAbstractButton>(window, name);
    if (b) QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace linkui
