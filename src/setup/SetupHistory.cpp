/*
 * Records undo steps as the 4-byte words of SetupData that changed. SetupDelta::between scans two
 * copies word by word, leaves out the selection and reference-pointer words, and collects runs of
 * changed words with their before and after values; apply writes one side back. SetupHistory keeps
 * m_last, a copy of the setup after the last step. commit diffs m_last against the live data,
 * advances m_last and pushes a Step onto the QUndoStack. The Step's undo and redo go through
 * applied, which writes both the live data and m_last, so the two stay equal outside an unreported
 * edit.
 */
#include "setup/SetupHistory.h"

#include <bitset>
#include <cstring>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Treating the struct as raw words needs a trivially copyable type whose size divides into whole
// words.
static_assert(std::is_trivially_copyable_v<SetupData>);
static_assert(sizeof(SetupData) % 4 == 0);
constexpr std::size_t kWords = sizeof(SetupData) / 4;

const unsigned char* bytesOf(const SetupData& d) {
    return reinterpret_cast<const unsigned char*>(&d);
}

// Words that hold view state rather than the setup.
const std::bitset<kWords>& viewStateWords() {
    // Built once from a default-constructed probe, because field offsets are the same in every
    // SetupData.
    static const std::bitset<kWords> mask = [] {
        std::bitset<kWords> m;
        static const SetupData probe;
        const auto* base = bytesOf(probe);
        auto mark = [&](const void* field) {
            // A field's offset divided by 4 gives the word that holds its first byte.
            m.set(static_cast<std::size_t>(static_cast<const unsigned char*>(field) - base) / 4);
        };
        mark(&probe.currentSlot);
        mark(&probe.currentSetup);
        mark(&probe.currentBank);
        for (const Setup& s : probe.setups)
            for (const Bank& b : s.banks)
                for (const MainArea& a : b.mainArea)
                    for (const ReferenceObject& r : a.referenceObject) {
                        mark(&r.grabbed);
                        mark(&r.hotCorner);
                    }
        return m;
    }();
    return mask;
}

// memcpy reads the word without an aligned, type-punned access.
std::uint32_t wordAt(const unsigned char* bytes, std::size_t word) {
    std::uint32_t w;
    std::memcpy(&w, bytes + 4 * word, 4);
    return w;
}

}  // namespace

// The order must follow EditStep, because setStepNames and stepName index this list by the enum
// value.
QStringList defaultStepNames() {
    return {u"Polygon zeichnen"_s,   u"Vollbild für M1"_s,
            u"Fläche löschen"_s,     u"Eckpunkt verschieben"_s,
            u"Eckpunkt einfügen"_s,  u"Eckpunkt löschen"_s,
            u"Referenzobjekt"_s,     u"Parameter"_s,
            u"Zählzone"_s,           u"Zeitzonen editieren"_s,
            u"Alarmmanagement"_s,    u"Wärmebildkamera"_s,
            u"Tracking"_s,           u"Zeitzone kopieren"_s,
            u"Defaultwerte laden"_s, u"Änderung"_s};
}

// ---- SetupDelta --------------------------------------------------------------

SetupDelta SetupDelta::between(const SetupData& before, const SetupData& after) {
    SetupDelta d;
    const auto* a = bytesOf(before);
    const auto* b = bytesOf(after);
    const auto& skip = viewStateWords();
    std::size_t w = 0;
    while (w < kWords) {
        // Whole equal stretches are passed over with memcmp in blocks.
        if (w + 16 <= kWords && std::memcmp(a + 4 * w, b + 4 * w, 64) == 0) {
            w += 16;
            continue;
        }
        // A skipped word also ends a run, even when the word after it differs again.
        if (skip.test(w) || wordAt(a, w) == wordAt(b, w)) {
            ++w;
            continue;
        }
        const std::size_t first = w;
        // If words 10 and 11 differ, 12 is equal and 13 differs, the runs are {10,2} and {13,1},
        // with three values on each side.
        while (w < kWords && !skip.test(w) && wordAt(a, w) != wordAt(b, w)) {
            d.m_before.push_back(wordAt(a, w));
            d.m_after.push_back(wordAt(b, w));
            ++w;
        }
        d.m_runs.push_back(
            {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(w - first)});
    }
    // Deltas live on in the undo stack, and bytes() counts capacity, so the spare room is
    // released.
    d.m_runs.shrink_to_fit();
    d.m_before.shrink_to_fit();
    d.m_after.shrink_to_fit();
    return d;
}

// `words` holds the runs' values back to back in m_runs order; `at` advances by each run's count.
void SetupDelta::apply(SetupData& data, const std::vector<std::uint32_t>& words) const {
    auto* bytes = reinterpret_cast<unsigned char*>(&data);
    std::size_t at = 0;
    for (const Run& r : m_runs) {
        std::memcpy(bytes + 4 * std::size_t(r.firstWord), words.data() + at,
                    4 * std::size_t(r.count));
        at += r.count;
    }
}

// Only positions are compared, not values.
bool SetupDelta::sameWords(const SetupDelta& other) const {
    if (m_runs.size() != other.m_runs.size()) return false;
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].firstWord != other.m_runs[i].firstWord ||
            m_runs[i].count != other.m_runs[i].count)
            return false;
    return true;
}

std::size_t SetupDelta::bytes() const {
    return m_runs.capacity() * sizeof(Run) +
           (m_before.capacity() + m_after.capacity()) * sizeof(std::uint32_t);
}

// ---- SetupHistory ------------------------------------------------------------

class SetupHistory::Step : public QUndoCommand {
public:
    // An empty name takes the kind's name in the language in force when the step is made.
    Step(SetupHistory& history, EditStep kind, const QString& name, int joinKey, SetupDelta delta)
        : QUndoCommand(name.isEmpty() ? history.stepName(kind) : name),
          m_history(history),
          m_kind(kind),
          m_joinKey(joinKey),
          m_delta(std::move(delta)) {}

    // The edit is already in the setup when the step is pushed.
    void redo() override {
        // QUndoStack::push calls redo at once, but commit has already put the change into the data
        // and m_last, so that first call does nothing.
        if (m_first) {
            m_first = false;
            return;
        }
        m_history.applied(m_delta, true);
    }
    void undo() override { m_history.applied(m_delta, false); }

    // Only steps of one id are offered to join; the id of a keyed step lies
    // above every kind's.
    int id() const override {
        // A keyed step's id is kEditStepCount plus its key, so it can never equal Parameters' id
        // of 7; other kinds return -1, which QUndoStack never merges.
        if (m_joinKey >= 0) return kEditStepCount + m_joinKey;
        return m_kind == EditStep::Parameters ? int(m_kind) : -1;
    }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = static_cast<const Step*>(other);
        // Two kinds with the same key give the same id, so the kind is checked here as well.
        if (later->m_kind != m_kind) return false;
        if (m_joinKey >= 0) {
            // The words may differ (a nudge left, then one up): the joined
            // step goes from the setup before this one to the setup now.
            const SetupData& now = *m_history.m_last;
            auto before = std::make_unique<SetupData>(now);
            later->m_delta.applyBefore(*before);
            // Undoing the later step and then this one rebuilds the setup from before this step. A
            // nudge left and then one up changes x and y, and the new delta covers both.
            m_delta.applyBefore(*before);
            m_delta = SetupDelta::between(*before, now);
            // A nudge left followed by one right nets to nothing; QUndoStack then drops the
            // obsolete step.
            setObsolete(m_delta.empty());
            return true;
        }
        if (!m_delta.sameWords(later->m_delta)) return false;
        // The first step's before values are kept with the later step's after values, so ten
        // spin-box steps undo as one.
        m_delta.takeAfter(later->m_delta);
        return true;
    }

    // A rough size: the object, its delta's heap, and 2 bytes per UTF-16 character of the name.
    std::size_t bytes() const { return sizeof(*this) + m_delta.bytes() + 2 * text().size(); }

private:
    SetupHistory& m_history;
    EditStep m_kind;
    int m_joinKey;
    SetupDelta m_delta;
    bool m_first = true;
};

SetupHistory::SetupHistory(SetupData& data, QObject* parent)
    : QObject(parent),
      m_data(data),
      m_last(std::make_unique<SetupData>(data)),
      m_names(defaultStepNames()) {}

SetupHistory::~SetupHistory() {
    // The steps refer to the history: they go before it does.
    m_stack.clear();
}

bool SetupHistory::commit(EditStep step, const QString& name, int joinKey) {
    SetupDelta delta = SetupDelta::between(*m_last, m_data);
    if (delta.empty()) return false;
    // m_last is advanced before push, because the first redo that push calls is skipped.
    delta.applyAfter(*m_last);
    m_stack.push(new Step(*this, step, name, joinKey, std::move(delta)));
    Q_EMIT recorded();
    return true;
}

void SetupHistory::reset() {
    m_stack.clear();
    *m_last = m_data;
    Q_EMIT recorded();
}

void SetupHistory::undo() {
    // An edit no window reported becomes a step first, so undo reverts it and not an older step.
    commit(EditStep::Other);
    m_stack.undo();
}

void SetupHistory::redo() {
    // A change made after an undo ends the redo list, as any new step does.
    if (commit(EditStep::Other)) return;
    m_stack.redo();
}

void SetupHistory::applied(const SetupDelta& delta, bool forward) {
    if (forward) {
        delta.applyAfter(m_data);
        delta.applyAfter(*m_last);
    } else {
        delta.applyBefore(m_data);
        delta.applyBefore(*m_last);
    }
    Q_EMIT setupChanged();
    Q_EMIT recorded();
}

void SetupHistory::setStepNames(const QStringList& names) {
    const QStringList defaults = defaultStepNames();
    // Missing or empty entries fall back to the German default at the same index.
    for (int i = 0; i < kEditStepCount; ++i)
        m_names[i] = i < names.size() && !names.at(i).isEmpty() ? names.at(i) : defaults.at(i);
}

QString SetupHistory::stepName(EditStep step) const {
    return m_names.value(static_cast<int>(step));
}

std::size_t SetupHistory::bytes() const {
    std::size_t total = 0;
    // Every command up to count() is summed, the undone steps on the redo list included.
    for (int i = 0; i < m_stack.count(); ++i)
        total += static_cast<const Step*>(m_stack.command(i))->bytes();
    return total;
}

}  // namespace quorva
