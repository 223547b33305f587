#pragma once
// A RefAnim record whose answers a test chooses and that notes how its owner drives it.

#include <initializer_list>

#include "records/RefBase.h"
#include "refanim/RefAnim.h"

namespace recordstest {

class ProbeRefAnim : public RefAnim {
public:
    // What CheckTarget answers (0 keep, 1 drop, 2 renew).
    int checkAnswer = 1;
    // Override throws a host exception.
    bool failOverride = false;
    // Noted by Override: whether the owner was busy, and the root it was given.
    int overrides = 0;
    int ownerBusy = -1;
    Animatable* overrideRoot = nullptr;
    // Noted by OnHelperEvent: how often, and the table's length.
    int tables = 0;
    int tableCount = -1;

    int CheckTarget(DWORD) override { return checkAnswer; }
    void Collect(Animatable*) override {}
    void Override(Animatable* root) override {
        ++overrides;
        ownerBusy = GetOwner() ? GetOwner()->IsBusy() : -1;
        overrideRoot = root;
        if (failOverride) throw MAXException(L"broken controller");
    }
    void OnHelperEvent(Tab<INode*>& nodes) override {
        ++tables;
        tableCount = nodes.Count();
    }
    WStr GetDataText() override { return WStr(L"Probe record"); }
};

// A probe with a name path and a number path and the state, appended to owner.
inline ProbeRefAnim* AddProbe(RefBase* owner, std::initializer_list<const wchar_t*> names,
                              std::initializer_list<int> numbers, BYTE state) {
    auto* r = new ProbeRefAnim;
    NamePath path;
    for (const wchar_t* n : names) {
        const WStr s(n);
        path.Append(1, &s);
    }
    Tab<int> numberPath;
    for (int n : numbers)
        numberPath.Append(1, &n);
    r->SetPath(path);
    r->SetPathByNumber(numberPath, FALSE);
    r->SetOverriddenState(state);
    owner->AppendRefAnim(r);
    return r;
}

} // namespace recordstest
