#pragma once
// Runs a piece of a record operation under another operation state and puts the state back on
// every way out, so that the record's own message handlers tell the system's changes from the
// user's.

#include "core/opstate.h"

class OperationStateScope {
public:
    explicit OperationStateScope(int state) : saved_(GetOperationState()) {
        SetOperationState(state);
    }
    ~OperationStateScope() { SetOperationState(saved_); }
    OperationStateScope(const OperationStateScope&) = delete;
    OperationStateScope& operator=(const OperationStateScope&) = delete;

private:
    int saved_;
};
