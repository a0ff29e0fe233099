#pragma once
// Message boxes answered as an operator would, for a run nobody watches:
// every QMessageBox that comes up, whoever raised it, is answered after a
// short delay, with "No" or "Cancel" where it has one (so that nothing more
// reaches a device) and with its only button otherwise. Other modal windows
// that ask the operator something are answered the same way through
// answerWith(). How many are open at the same moment is counted: a box
// raised while another still waits for its answer shows as two.

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace quorva::bench {

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(int answerAfterMs, QObject* parent = nullptr)
        : QObject(parent), m_answerAfterMs(answerAfterMs) {
        qApp->installEventFilter(this);
    }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }

    // A modal window that is answered by clicking the child button `button`.
    void answerWith(QDialog* dialog, const QString& button) { m_extra.insert(dialog, button); }

    int open() const { return int(m_open.size()); }
    int shown = 0;
    int mostOpen = 0;
    // Each box as it comes up: its window title and text.
    std::function<void(const QString& title, const QString& text)> onShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog) return false;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box && !m_extra.contains(dialog)) return false;
        if (event->type() == QEvent::Hide) {
            m_open.remove(dialog);
            return false;
        }
        if (m_open.contains(dialog)) return false;
        m_open.insert(dialog);
        if (!m_watched.contains(dialog)) {
            m_watched.insert(dialog);
            connect(dialog, &QObject::destroyed, this, [this, dialog] {
                m_open.remove(dialog);
                m_watched.remove(dialog);
            });
        }
        ++shown;
        mostOpen = std::max(mostOpen, open());
        if (onShown)
            onShown(dialog->windowTitle(),
                    box ? box->text() : dialog->objectName() + QStringLiteral(" (question)"));
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(m_answerAfterMs, dialog, [this, guard] {
            if (guard && guard->isVisible()) answer(guard);
        });
        return false;
    }

private:
    void answer(QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(b);
                if (role == QMessageBox::NoRole || role == QMessageBox::RejectRole) chosen = b;
                if (!chosen && role == QMessageBox::AcceptRole) chosen = b;
            }
            if (!chosen && !box->buttons().isEmpty()) chosen = box->buttons().constFirst();
            if (chosen)
                chosen->click();
            else
                box->reject();
            return;
        }
        if (auto* b = dialog->findChild<QAbstractButton*>(m_extra.value(dialog));
            b && b->isVisible())
            b->click();
        else
            dialog->reject();
    }

    int m_answerAfterMs;
    QSet<QDialog*> m_open;
    QSet<QObject*> m_watched;
    QHash<QDialog*, QString> m_extra;
};

}  // namespace quorva::bench
