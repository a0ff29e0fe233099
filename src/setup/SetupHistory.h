#pragma once
// Undo and redo for the setup. Every edit, wherever it is made, changes
// SetupData in place; the history keeps a copy of the setup as it stood after
// the last step and, when a window reports a finished edit, compares the two
// and records only the words that changed (before and after). Undo and redo
// write those words back, so a step costs a few bytes however large the setup
// is, and a refused edit, which changes nothing, leaves no step behind.
//
// The editor's selection (slot, setup, bank) and the pointer state kept in the
// reference objects are not part of a step: they are view state, and hovering
// over a rectangle must not make an edit.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <cstdint>
#include <memory>
#include <vector>

#include "setup/SetupData.h"

namespace quorva {

// What a step did; its name comes from the language in force.
enum class EditStep : int {
    Polygon,       // a polygon drawn with the polygon tool
    FullFrame,     // M1 set to the full picture
    ClearArea,     // a slot cleared
    MoveVertex,    // a vertex dragged or nudged
    InsertVertex,  // a vertex inserted on an edge
    DeleteVertex,  // a vertex removed
    Reference,     // a reference rectangle moved or resized
    Parameters,    // a value in the parameter panel
    CounterZone,   // a counter zone moved or reshaped, or the counter settings
    TimeZones,     // the time zone editor
    AlarmManagement,
    Thermal,
    Tracking,
    CopyZone,
    Defaults,  // "Defaultwerte laden"
    Other,     // a change no window reported, taken before undo or redo
};
inline constexpr int kEditStepCount = 16;

// The German names the program starts with.
QStringList defaultStepNames();

// The changed words between two setups, view state left out.
class SetupDelta {
public:
    static SetupDelta between(const SetupData& before, const SetupData& after);

    bool empty() const { return m_runs.empty(); }
    // Writes the words of one side into `data`.
    void applyBefore(SetupData& data) const { apply(data, m_before); }
    void applyAfter(SetupData& data) const { apply(data, m_after); }
    // True when both deltas change exactly the same words.
    bool sameWords(const SetupDelta& other) const;
    // Keeps this delta's before side and takes `later`'s after side (same words).
    void takeAfter(const SetupDelta& later) { m_after = later.m_after; }
    // Heap bytes held by the delta.
    std::size_t bytes() const;

private:
    struct Run {
        std::uint32_t firstWord;
        std::uint32_t count;
    };
    void apply(SetupData& data, const std::vector<std::uint32_t>& words) const;

    std::vector<Run> m_runs;
    std::vector<std::uint32_t> m_before;
    std::vector<std::uint32_t> m_after;
};

class SetupHistory : public QObject {
    Q_OBJECT

public:
    explicit SetupHistory(SetupData& data, QObject* parent = nullptr);
    ~SetupHistory() override;

    QUndoStack* stack() { return &m_stack; }
    const QUndoStack* stack() const { return &m_stack; }

    // Records whatever changed since the last step as one step named after
    // `step`, or `name` when one is given ("Empfindlichkeit, Hauptfläche 1");
    // false, with nothing pushed, when nothing changed. A Parameters step that
    // changes the same words as the step before it joins that step (a spin
    // box stepped ten times is one step). A step with a `joinKey` of 0 or more
    // joins the step before it when that has the same kind and key (the
    // nudges of one vertex by the arrow keys); a joined step that ends where
    // its first began is dropped.
    bool commit(EditStep step, const QString& name = {}, int joinKey = -1);
    // A new setup was loaded: the history starts again from it.
    void reset();

    // Undo and redo take any change no window reported as a step first, so
    // the setup and its history never part.
    void undo();
    void redo();

    void setStepNames(const QStringList& names);
    QString stepName(EditStep step) const;

    // Heap bytes held by the steps (their deltas and commands).
    std::size_t bytes() const;

Q_SIGNALS:
    // Undo or redo changed the setup: windows show it again.
    void setupChanged();
    // What the history holds as the setup now changed: a step was taken (or
    // joined the one before), undone or redone, or the history started again
    // from a loaded setup. Whoever compares the setup with something else
    // (the unsent changes) compares again on this notice rather than polling.
    void recorded();

private:
    class Step;
    friend class Step;
    void applied(const SetupDelta& delta, bool forward);

    SetupData& m_data;
    std::unique_ptr<SetupData> m_last;  // the setup after the last step
    QUndoStack m_stack;
    QStringList m_names;
};

}  // namespace quorva
