#pragma once
// Calls of published functions from tests: the interface an animatable answers, and a call
// that expects the interface and the call to succeed.

#include <gtest/gtest.h>

#include "sdk/animatable.h"
#include "sdk/fp.h"

namespace testsupport {

inline FPInterface* Iface(Animatable* a, Interface_ID id) {
    return a ? dynamic_cast<FPInterface*>(a->GetInterface(id)) : nullptr;
}

inline FPValue Call(Animatable* a, Interface_ID id, FunctionID fid, FPParams params = {}) {
    FPValue result;
    FPInterface* fpi = Iface(a, id);
    EXPECT_NE(fpi, nullptr) << "interface of function " << fid;
    if (fpi) {
        EXPECT_EQ(fpi->Invoke(fid, result, &params), FPS_OK) << "function " << fid;
    }
    return result;
}

} // namespace testsupport
