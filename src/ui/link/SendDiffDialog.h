#pragma once
// The setup comparison: asked before "Setup senden" when the device's setup
// could be read (what sending will change, "Senden" or "Abbruch"), and when
// closing, opening another setup or connecting elsewhere would lose changes
// that were neither sent nor saved ("Senden", "Speichern", "Verwerfen",
// "Abbrechen"). Created once and relabelled by the language file.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace quorva {
namespace i18n {
class MessageTable;
}

class SendDiffDialog : public QDialog {
    Q_OBJECT
public:
    SendDiffDialog(const i18n::MessageTable& texts, QWidget* parent = nullptr);

    // Shows `changes` (one line per difference, the device's value before the
    // new one) and waits: true when "Senden" was clicked.
    bool ask(const QStringList& changes);

    enum class Unsent { Send, Save, Discard, Cancel };
    // Shows the changes that would be lost and waits for the choice; "Senden"
    // is offered only when `canSend`. Enter and Esc cancel.
    Unsent askUnsent(const QStringList& changes, bool canSend);

private:
    void showChanges(const QString& title, const QString& text, const QStringList& changes);

    const i18n::MessageTable& m_texts;
    QLabel* m_label = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace quorva
