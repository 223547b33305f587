#pragma once
// A record of a type-specific class whose path resolves to the animatable a test names (and
// the operation state held for the length of a scope), so that Override can be driven without
// a whole reference.

#include "core/opstate.h"
#include "refanim/RefAnim.h"

namespace typestest {

template <class Record> class Placed : public Record {
public:
    Animatable* next = nullptr;
    Animatable* nextParent = nullptr;
    BOOL GetAnimByPath(Animatable*, Animatable** anim, Animatable** parent, int* index,
                       int* tabIndex, Tab<int>* numbers) override {
        *anim = next;
        *parent = nextParent;
        *index = 1;
        *tabIndex = -1;
        numbers->SetCount(0);
        const int n = 7;
        numbers->Append(1, &n);
        return next != nullptr;
    }
};

struct StateScope {
    explicit StateScope(int state) : saved(GetOperationState()) { SetOperationState(state); }
    ~StateScope() { SetOperationState(saved); }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;
    int saved;
};

} // namespace typestest
