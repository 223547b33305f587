// A long day in one session: what the memory does over thousands of operations, each run by a
// script as a user's tool would run them, with the manager window open (Qt on the offscreen
// platform). The referenced file holds a few boxes with a Bend and a material; the shot moves
// one of them as a local edit.
//
//   LongDayReloads   one script: 2,000 rounds of an undoable edit of a referenced node and a
//                    reload of the reference
//   LongDayEdits     one script: 2,000 undoable edits of a referenced node, no reload
//
// Each case runs its rounds once after a warm-up of 200 rounds and reports the live heap's
// growth per operation over them (grown_bytes_per_op; an operation is one round) next to the
// live heap before and after. The host bounds what it keeps for a session (its logs, node
// events, the node holder's slots, undo levels), so the growth stays below 1 KB per operation.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/scriptliteral.h"
#include "maxscript/maxscript.h"
#include "qt/qtbridge.h"
#include "sdk/fpscript.h"
#include "sdk/interface.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "support/torvanes_plugin.h"

#include "live_bytes.h"

namespace {

constexpr int kWarmUp = 200;
constexpr int kRounds = 2000;

std::wstring Literal(const std::wstring& text) {
    return std::wstring(MaxScriptStringLiteral(WStr(text.c_str())).data());
}

void Run(const std::wstring& script, benchmark::State& state) {
    try {
        maxscript::Execute(script);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The session: the plug-in, the script engine, Qt; the referenced file written once.
std::wstring Session() {
    static const std::wstring file = [] {
        if (!testsupport::LoadTorvanesOnce().loaded) std::abort();
        host::InstallScriptBridge();
        host::qt::Application();
        // No dialog waits for an answer.
        GetCOREInterface()->SetQuietMode(TRUE);
        const std::wstring path = host::PrivateTempDir() + L"/long_day_asset.max";
        maxscript::Execute(L"resetMaxFile #noPrompt\n"
                           L"for i = 1 to 10 do (\n"
                           L"    b = Box name:(\"Crate\" + i as string) pos:[i * 30, 0, 0]\n"
                           L"    addModifier b (Bend angle:(i * 5))\n"
                           L"    b.material = Standardmaterial name:(\"Paint\" + i as string)\n"
                           L")\n"
                           L"saveMaxFile " +
                           Literal(path));
        return path;
    }();
    return file;
}

// The shot: the reference, a local edit, the manager open on it.
void MakeShot(benchmark::State& state) {
    Run(L"resetMaxFile #noPrompt\n"
        L"h = Torvanes.AddTorvane " +
            Literal(Session()) +
            L"\n"
            L"$Crate1.wirecolor = color 200 0 0\n"
            L"OpenTorvanesManager()\n",
        state);
}

// One script of n rounds; each round an undoable edit, and a reload when asked.
std::wstring Rounds(int n, bool reload) {
    return L"for i = 1 to " + std::to_wstring(n) +
           L" do (\n"
           L"    undo \"Move\" on ($Crate2.pos = [60, i, 0])\n" +
           (reload ? L"    h.Reload()\n" : L"") + L")\n";
}

void Measure(benchmark::State& state, bool reload) {
    Session();
    MakeShot(state);
    Run(Rounds(kWarmUp, reload), state);
    const long long before = benchheap::LiveBytes();
    for (auto _ : state)
        Run(Rounds(kRounds, reload), state);
    const long long after = benchheap::LiveBytes();
    state.counters["live_heap_before"] = double(before);
    state.counters["live_heap_after"] = double(after);
    state.counters["grown_bytes_per_op"] = double(after - before) / kRounds;
    Run(L"resetMaxFile #noPrompt", state);
}

void LongDayReloads(benchmark::State& state) {
    Measure(state, true);
}

void LongDayEdits(benchmark::State& state) {
    Measure(state, false);
}

BENCHMARK(LongDayReloads)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LongDayEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
