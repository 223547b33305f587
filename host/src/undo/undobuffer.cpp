// Undo and redo of accepted steps, and clearing of the buffer.

#include <iterator>
#include <utility>

#include "sdk/hold.h"
#include "src/undo/holdstate.h"

namespace host {

void DiscardObjects(std::vector<RestoreObj*> objects) {
    if (objects.empty()) return;
    theHold.Suspend();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete *it;
    theHold.Resume();
}

void DiscardEntries(std::vector<UndoEntry> entries) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        DiscardObjects(std::move(it->objects));
}

void TrimUndoLevels() {
    HoldState& s = GetHoldState();
    if (static_cast<int>(s.undo.size()) <= s.levels) return;
    const auto excess = static_cast<std::ptrdiff_t>(s.undo.size()) - s.levels;
    std::vector<UndoEntry> oldest(std::make_move_iterator(s.undo.begin()),
                                  std::make_move_iterator(s.undo.begin() + excess));
    s.undo.erase(s.undo.begin(), s.undo.begin() + excess);
    DiscardEntries(std::move(oldest));
}

void SetUndoLevels(int levels) {
    GetHoldState().levels = levels < 0 ? 0 : levels;
    TrimUndoLevels();
}

int GetUndoLevels() {
    return GetHoldState().levels;
}

void ClearUndoBuffer() {
    HoldState& s = GetHoldState();
    ++s.clearCount;
    std::vector<UndoEntry> undo = std::exchange(s.undo, {});
    std::vector<UndoEntry> redo = std::exchange(s.redo, {});
    if (s.depth > 0) {
        // The open step's callers may still be using what it parked: free it when it closes.
        s.discardAtClose.insert(s.discardAtClose.end(), s.step.begin(), s.step.end());
        s.step.clear();
        for (auto& mark : s.marks)
            mark = 0;
    }
    DiscardEntries(std::move(redo));
    DiscardEntries(std::move(undo));
}

namespace {
// Runs one entry in the given direction and files it on the other list, unless the buffer was
// cleared meanwhile.
bool Replay(std::vector<UndoEntry>& from, std::vector<UndoEntry>& to, bool undo) {
    HoldState& s = GetHoldState();
    if (s.depth > 0 || s.restoring || s.redoing || from.empty()) return false;
    UndoEntry entry = std::move(from.back());
    from.pop_back();
    const std::uint64_t clears = s.clearCount;
    if (undo) {
        s.restoring = true;
        for (auto it = entry.objects.rbegin(); it != entry.objects.rend(); ++it)
            (*it)->Restore(1);
        s.restoring = false;
    } else {
        s.redoing = true;
        for (RestoreObj* obj : entry.objects)
            obj->Redo();
        s.redoing = false;
    }
    if (s.clearCount == clears)
        to.push_back(std::move(entry));
    else
        DiscardObjects(std::move(entry.objects));
    return true;
}

const UndoEntry& EntryAt(const std::vector<UndoEntry>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) throw OutOfRangeException();
    return list[list.size() - 1 - static_cast<std::size_t>(i)];
}
} // namespace

bool Undo() {
    HoldState& s = GetHoldState();
    return Replay(s.undo, s.redo, true);
}

bool Redo() {
    HoldState& s = GetHoldState();
    return Replay(s.redo, s.undo, false);
}

namespace test {
bool Undo() {
    return host::Undo();
}
bool Redo() {
    return host::Redo();
}
int UndoEntryCount() {
    return static_cast<int>(GetHoldState().undo.size());
}
int RedoEntryCount() {
    return static_cast<int>(GetHoldState().redo.size());
}
WStr UndoLabel(int i) {
    return WStr(EntryAt(GetHoldState().undo, i).label);
}
WStr RedoLabel(int i) {
    return WStr(EntryAt(GetHoldState().redo, i).label);
}
int UndoEntrySize(int i) {
    return static_cast<int>(EntryAt(GetHoldState().undo, i).objects.size());
}
} // namespace test

} // namespace host

BOOL SetSystemSetting(int id, int) {
    if (id != SYSTEM_SETTING_CLEAR_UNDO) return FALSE;
    host::ClearUndoBuffer();
    return TRUE;
}
