#include "fixture.h"

#include "core/opstate.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"

namespace refanimtest {

Animatable* New(SClass_ID sc, const Class_ID& id) {
    return static_cast<Animatable*>(host::CreateInstance(sc, id));
}

RefAnim* NewRecord(std::initializer_list<const wchar_t*> names, std::initializer_list<int> numbers,
                   BYTE state) {
    auto* r = new RefAnim();
    r->SetPath(Names(names));
    r->SetPathByNumber(Numbers(numbers), FALSE);
    r->SetOverriddenState(state);
    return r;
}

void SceneTest::SetUp() {
    LoadTorvanes();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
    SetOperationState(OpIdle);
    SetLocDepTransferFlag(0);
}

void SceneTest::TearDown() {
    SetOperationState(OpIdle);
    SetLocDepTransferFlag(0);
    host::test::ResetSceneForTest();
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
}

} // namespace refanimtest
