#pragma once
// An undo record made of two actions on one animatable; the actions are skipped once the
// animatable is gone.

#include <cstdint>
#include <functional>
#include <utility>

#include "sdk/animatable.h"
#include "sdk/hold.h"

namespace host {

class LambdaRestore : public RestoreObj {
public:
    LambdaRestore(Animatable* owner, std::function<void()> undo, std::function<void()> redo,
                  WStr description)
        : owner_(owner), serial_(owner->HostSerial()), undo_(std::move(undo)),
          redo_(std::move(redo)), description_(std::move(description)) {}

    void Restore(int) override {
        if (IsLive(owner_, serial_)) undo_();
    }
    void Redo() override {
        if (IsLive(owner_, serial_)) redo_();
    }
    WStr Description() override { return description_; }

private:
    Animatable* owner_;
    std::uint64_t serial_;
    std::function<void()> undo_;
    std::function<void()> redo_;
    WStr description_;
};

// Records the pair while theHold is holding; does nothing otherwise.
inline void PutRestore(Animatable* owner, std::function<void()> undo, std::function<void()> redo,
                       const wchar_t* description) {
    if (theHold.Holding())
        theHold.Put(new LambdaRestore(owner, std::move(undo), std::move(redo), description));
}

// Applies a value change through apply(new) and records apply(old) / apply(new) for undo.
// Both values are taken by copy before anything changes (oldValue often names the member that
// apply assigns).
template <class T, class Apply>
void SetUndoable(Animatable* owner, T oldValue, T newValue, Apply apply,
                 const wchar_t* description) {
    apply(newValue);
    PutRestore(
        owner, [apply, oldValue] { apply(oldValue); }, [apply, newValue] { apply(newValue); },
        description);
}

} // namespace host

namespace host {

// Runs change (which records its own undo records, e.g. through ReplaceReference) and makes
// undo and redo call after() once the recorded change has been undone or redone: after() runs
// now, after an undo of the step, and after a redo.
template <class Change, class After>
void WithAfterUndoRedo(Animatable* owner, Change change, After after, const wchar_t* description) {
    PutRestore(
        owner, after, [] {}, description);
    change();
    after();
    PutRestore(
        owner, [] {}, after, description);
}

} // namespace host
