// Undo and redo figures for the largest setup: both setups with all eight
// slots drawn with 50 vertices each. Goals: undo and redo of any single step
// under 2 ms; the history of 1,000 edits under 5 MB; one vertex drag step
// (the move and the editor's repaint, offscreen at 800 x 600) under 4 ms.
//
// Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QMouseEvent>

#include "editor/VertexRules.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "setup/SetupHistory.h"
#include "support/SilentPrompts.h"
#include "ui/editor/AreaEditor.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Every slot of bank 0 of both setups: a 50-vertex polygon around the centre.
std::unique_ptr<SetupData> largestSetup() {
    auto d = std::make_unique<SetupData>();
    loadDefaults(*d);
    for (int s = 0; s < 2; ++s)
        for (int slot = 0; slot < kSlots; ++slot) {
            const SlotRecord r = slotRecord(*d, s, slot);
            for (int i = 0; i < kMaxPoints; ++i) {
                const double a = 2.0 * M_PI * i / kMaxPoints;
                r.points()[2 * i] = 400 + int((150 + 10 * slot) * std::cos(a));
                r.points()[2 * i + 1] = 300 + int((120 + 10 * slot) * std::sin(a));
            }
            r.pointCount() = kMaxPoints;
            r.active() = 1;
        }
    return d;
}

// The edit of step n: a vertex of some area moved, or a panel value changed.
void edit(SetupData& d, int n) {
    const SlotRecord r = slotRecord(d, n % 2, n % kSlots);
    if (n % 3 == 2) {
        d.setups[n % 2].banks[0].alarmArea[2 + n % 6].areaSensitivity = n % 10;
        return;
    }
    editor::nudgeVertex(r, n % kMaxPoints, (n % 2) ? 1 : -1, 0);
}

// Undo then redo of a one-vertex step.
void BM_UndoRedoVertexStep(benchmark::State& state) {
    auto data = largestSetup();
    SetupHistory history(*data);
    editor::moveVertex(slotRecord(*data, 1, 7), 49, {410, 290});
    history.commit(EditStep::MoveVertex);
    for (auto _ : state) {
        history.undo();
        history.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UndoRedoVertexStep)->Unit(benchmark::kMicrosecond);

// Undo then redo of the largest step there is: every word of the setup
// changed at once (the defaults loaded over the largest setup, and more).
void BM_UndoRedoWholeSetupStep(benchmark::State& state) {
    auto data = largestSetup();
    SetupHistory history(*data);
    std::memset(&data->setups, 0x5A, sizeof data->setups);
    std::memset(&data->global, 0xA5, sizeof data->global);
    history.commit(EditStep::Defaults);
    for (auto _ : state) {
        history.undo();
        history.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UndoRedoWholeSetupStep)->Unit(benchmark::kMicrosecond);

// Taking a step: the comparison with the last state and the push.
void BM_CommitVertexStep(benchmark::State& state) {
    auto data = largestSetup();
    SetupHistory history(*data);
    int n = 0;
    for (auto _ : state) {
        edit(*data, n++);
        history.commit(EditStep::MoveVertex);
        if (history.stack()->count() > 5000) {
            state.PauseTiming();
            history.reset();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CommitVertexStep)->Unit(benchmark::kMicrosecond);

// The heap the history takes for 1,000 edits, measured by the allocator.
void BM_HistoryMemory1000Edits(benchmark::State& state) {
    double heap = 0;
    double counted = 0;
    for (auto _ : state) {
        auto data = largestSetup();
        const std::size_t before = mallinfo2().uordblks;
        auto history = std::make_unique<SetupHistory>(*data);
        for (int n = 0; n < 1000; ++n) {
            edit(*data, n);
            // Alternate kinds, so that no two steps join.
            history->commit(n % 2 ? EditStep::MoveVertex : EditStep::Reference);
        }
        heap = double(mallinfo2().uordblks - before);
        counted = double(history->bytes());
        benchmark::DoNotOptimize(history->stack()->count());
    }
    state.counters["heap_bytes"] = heap;
    state.counters["step_bytes"] = counted;
    std::printf("history of 1000 edits: %.0f bytes on the heap (%.2f MB), steps count %.0f bytes\n",
                heap, heap / (1024.0 * 1024.0), counted);
}
BENCHMARK(BM_HistoryMemory1000Edits)->Iterations(1)->Unit(benchmark::kMillisecond);

// Undo then redo of a vertex step as the program runs it: the editor brings
// its panels back in line and the picture is repainted after each.
void BM_UndoRedoWithEditorRefresh(benchmark::State& state) {
    auto data = largestSetup();
    data->currentSlot = 2;
    i18n::MessageTable messages(30);
    bench::SilentPrompts prompts(true);
    SetupHistory history(*data);
    AreaEditor editor(*data, messages, prompts);
    editor.setHistory(&history);
    QObject::connect(&history, &SetupHistory::setupChanged, &editor, &AreaEditor::setupRestored);
    editor.show();
    QCoreApplication::processEvents();
    QWidget* picture = editor.findChild<QWidget*>(u"LMDNImage1"_s);
    editor::moveVertex(slotRecord(*data, 0, 2), 10, {600, 300});
    history.commit(EditStep::MoveVertex);
    for (auto _ : state) {
        history.undo();
        picture->repaint();
        history.redo();
        picture->repaint();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UndoRedoWithEditorRefresh)->Unit(benchmark::kMicrosecond);

// One drag step: a pointer move over a held vertex and the synchronous
// repaint of the picture with its surfaces.
void BM_VertexDragStep(benchmark::State& state) {
    auto data = largestSetup();
    data->currentSlot = 2;
    i18n::MessageTable messages(30);
    bench::SilentPrompts prompts(true);
    SetupHistory history(*data);
    AreaEditor editor(*data, messages, prompts);
    editor.setHistory(&history);
    editor.show();
    QCoreApplication::processEvents();
    QWidget* surface = editor.findChild<QWidget*>(u"PaintBox3"_s);
    QWidget* picture = editor.findChild<QWidget*>(u"LMDNImage1"_s);
    const SlotRecord r = slotRecord(*data, 0, 2);
    const QPoint start(r.points()[0], r.points()[1]);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), surface->mapToGlobal(QPointF(p)), button, buttons, {});
        QCoreApplication::sendEvent(surface, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int n = 0;
    for (auto _ : state) {
        const QPoint p = start + QPoint(n % 40 - 20, (n / 40) % 20 - 10);
        ++n;
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        picture->repaint();
    }
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    if (history.stack()->count() != 1) state.SkipWithError("the drag was not one step");
}
BENCHMARK(BM_VertexDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
