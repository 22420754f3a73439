#pragma once

// PageDown on a shown description form, each step timed from the key to the painted form
// beside a repaint of one field in the same process (wall and CPU time, see
// measureBesideBaseline), as the PageDown benchmarks share it.

#include "BenchSupport.h"

#include "editor/forms/TfrmEdit.h"

#include <QTest>

#include <benchmark/benchmark.h>

#include <utility>

// Shows the form as the window the user works in: the active one, which takes the keys
// and paints its controls in their active colours. False where it was not shown so.
inline bool showAsActiveWindow(TfrmEdit &form)
{
    runUntilPainted(&form, [&form] { form.show(); });
    form.activateWindow();
    return QTest::qWaitForWindowExposed(&form) && QTest::qWaitForWindowActive(&form);
}

// One PageDown per iteration; the benchmark is marked failed where a step was not painted
// or did not move on to the next subcompartment.
inline void measurePageDowns(benchmark::State &state, TfrmEdit &form)
{
    QWidget *name = form.findChild<QWidget *>(QStringLiteral("editPOD"));
    bool painted = name != nullptr;
    int stood = 0;
    measureBesideBaseline(
        state, [&] { painted = name && runUntilPainted(name, [name] { name->update(); }) && painted; },
        [&] {
            const std::pair<int, int> before(form.CurrentOtdel, form.Cursor.position());
            painted = runUntilPainted(&form, [&form] { QTest::keyClick(&form, Qt::Key_PageDown); }) && painted;
            stood += std::pair<int, int>(form.CurrentOtdel, form.Cursor.position()) == before;
        });
    if (!painted || stood > 0)
        state.SkipWithError("a step was not painted or did not move to the next subcompartment");
}
