#include "sdk/hold.h"

#include <utility>

#include "src/undo/holdstate.h"

Hold theHold;

namespace host {
HoldState& GetHoldState() {
    static HoldState* state = new HoldState;
    return *state;
}
} // namespace host

namespace {
host::HoldState& State() {
    return host::GetHoldState();
}
} // namespace

void Hold::Begin() {
    auto& s = State();
    s.marks.push_back(s.step.size());
    ++s.depth;
}

void Hold::Accept(const wchar_t* label) {
    auto& s = State();
    if (s.depth == 0) return;
    --s.depth;
    s.marks.pop_back();
    if (s.depth > 0) return;
    std::vector<RestoreObj*> objects = std::exchange(s.step, {});
    std::vector<RestoreObj*> discarded = std::exchange(s.discardAtClose, {});
    for (RestoreObj* obj : objects)
        obj->EndHold();
    if (!objects.empty()) {
        host::DiscardEntries(std::exchange(s.redo, {}));
        s.undo.push_back({label ? label : L"", std::move(objects)});
        host::TrimUndoLevels();
    }
    host::DiscardObjects(std::move(discarded));
}

void Hold::Cancel() {
    auto& s = State();
    if (s.depth == 0) return;
    std::size_t mark = s.marks.back();
    s.marks.pop_back();
    --s.depth;
    std::vector<RestoreObj*> objects(s.step.begin() + static_cast<std::ptrdiff_t>(mark),
                                     s.step.end());
    s.step.resize(mark);
    bool wasRestoring = std::exchange(s.restoring, true);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        (*it)->Restore(0);
    s.restoring = wasRestoring;
    host::DiscardObjects(std::move(objects));
    if (s.depth == 0) host::DiscardObjects(std::exchange(s.discardAtClose, {}));
}

// A restore (undo, redo, cancel) records nothing: what it puts is deleted at once, and a step
// it begins and accepts makes no entry.
BOOL Hold::Holding() {
    auto& s = State();
    return s.depth > 0 && s.suspend == 0 && !s.restoring && !s.redoing;
}

void Hold::Put(RestoreObj* obj) {
    if (!obj) return;
    if (Holding())
        State().step.push_back(obj);
    else
        delete obj;
}

void Hold::Suspend() {
    ++State().suspend;
}

void Hold::Resume() {
    auto& s = State();
    if (s.suspend > 0) --s.suspend;
}

BOOL Hold::IsSuspended() {
    return State().suspend > 0;
}
BOOL Hold::Restoring() {
    return State().restoring;
}
BOOL Hold::Redoing() {
    return State().redoing;
}
