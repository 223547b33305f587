/*
 * Implements the two helpers the header declares. CallWhileUndoing puts a restore object holding
 * the call on the hold, accepts it as one step, then undoes that step, so the call runs from
 * Restore during the undo. NewLoneTarget creates a reference-target container through the host.
 */
#include "heldrefs_fixture.h"

#include "sdk/classdesc.h"

namespace typestest {

namespace {

class CallRestore : public RestoreObj {
public:
    explicit CallRestore(std::function<void()> call) : call_(std::move(call)) {}
    void Restore(int) override { call_(); }
    void Redo() override {}

private:
    std::function<void()> call_;
};

} // namespace

void CallWhileUndoing(std::function<void()> call) {
    theHold.Begin();
    theHold.Put(new CallRestore(std::move(call)));
    theHold.Accept(L"call");
    EXPECT_TRUE(host::Undo());
}

ReferenceTarget* NewLoneTarget() {
    return static_cast<ReferenceTarget*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_REFTARGET_CONTAINER, Class_ID(0xbc975dd, 0x6e1a1ae5))));
}

} // namespace typestest
