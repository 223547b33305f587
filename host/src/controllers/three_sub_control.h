#pragma once
// A controller made of three sub-controllers, held as references 0, 1 and 2 and shown as the
// sub-animatables of the same numbers under the names the subclass gives: it answers the
// reference and sub-animatable queries, and the key queries for the three together (a key time
// is any time one of them has a key at).

#include <algorithm>
#include <array>
#include <vector>

#include "sdk/control.h"

namespace host {

class ThreeSubControl : public Control {
public:
    explicit ThreeSubControl(const wchar_t* const (&names)[3]) : names_(names) {}

    int NumKeys() override { return static_cast<int>(KeyTimes().size()); }
    TimeValue GetKeyTime(int index) override {
        auto times = KeyTimes();
        return index >= 0 && index < static_cast<int>(times.size())
                   ? times[static_cast<std::size_t>(index)]
                   : 0;
    }
    BOOL IsKeyAtTime(TimeValue t) override {
        for (Control* c : subs_)
            if (c && c->IsKeyAtTime(t)) return TRUE;
        return FALSE;
    }
    void DeleteKeyAtTime(TimeValue t) override {
        for (Control* c : subs_)
            if (c) c->DeleteKeyAtTime(t);
    }
    void DeleteKeys() override {
        for (Control* c : subs_)
            if (c) c->DeleteKeys();
    }

    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override { return i >= 0 && i < 3 ? subs_[i] : nullptr; }
    WStr SubAnimName(int i, bool) override { return i >= 0 && i < 3 ? names_[i] : L""; }
    int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum : -1; }
    BOOL CanAssignController(int subNum) override { return subNum >= 0 && subNum < 3; }

    int NumRefs() override { return 3; }
    RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? subs_[i] : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < 3) subs_[i] = dynamic_cast<Control*>(target);
    }

    std::array<Control*, 3> subs_{};

private:
    std::vector<TimeValue> KeyTimes() {
        std::vector<TimeValue> times;
        for (Control* c : subs_)
            for (int k = 0; c && k < c->NumKeys(); ++k)
                times.push_back(c->GetKeyTime(k));
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return times;
    }

    const wchar_t* const (&names_)[3];
};

} // namespace host
