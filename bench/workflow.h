#pragma once
// What the reference workflows of the benchmarks share: the host's core, the plug-in loaded
// once, referenced files written once, a helper that references a file, the loop of a case whose
// every round starts from an empty scene, and the fixture whose cases are its member functions.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "sdk/interface.h"
#include "sdk/scenehost.h"

class TorvanesHelper;

namespace benchflow {

inline Interface13* Core() {
    return GetCOREInterface13();
}

template <class T> T* Make(SClass_ID sclass, Class_ID id) {
    return static_cast<T*>(static_cast<Animatable*>(Core()->CreateInstance(sclass, id)));
}

// Loads the plug-in as the host does, once; no dialog waits for an answer. Ends the program when
// the plug-in does not load (the figures would mean nothing).
void LoadPluginOnce();

// The file at path, written once per program: build fills an empty scene, which is saved there
// and emptied again.
std::wstring WrittenOnce(const std::wstring& path, const std::function<void()>& build);

// A new reference helper on a node named "Ref", naming file and not loaded.
TorvanesHelper* NewReferenceHelper(const std::wstring& file);

// Runs timed once a round, each round from an empty scene (emptied outside the time).
template <class Timed> void EachFromEmptyScene(benchmark::State& state, Timed&& timed) {
    for (auto _ : state) {
        state.PauseTiming();
        host::test::ResetSceneForTest();
        state.ResumeTiming();
        timed();
    }
}

// A fixture whose cases are member functions of Bench, one registered benchmark a case.
template <class Bench> class CaseFixture : public benchmark::Fixture {
public:
    using Case = void (Bench::*)(benchmark::State&);
    CaseFixture(const char* name, Case body) : body_(body) { SetName(name); }

    static benchmark::internal::Benchmark* Register(const char* name, Case body) {
        return benchmark::internal::RegisterBenchmarkInternal(new Bench(name, body));
    }

protected:
    void BenchmarkCase(benchmark::State& state) override {
        (static_cast<Bench*>(this)->*body_)(state);
    }

private:
    Case body_;
};

// Runs the benchmarks the command line selects, as benchmark_main does.
int RunBenchmarks(int argc, char** argv);

} // namespace benchflow
