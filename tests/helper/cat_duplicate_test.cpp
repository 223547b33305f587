// A duplicated reference of a CAT rig carries the local setup matrix of its bones: the copy's
// reload writes the matrix the original's bone record holds.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/nodecollect.h"
#include "core/values.h"
#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper/referencetools.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/catbone.h"
#include "sdk/control.h"
#include "sdk/inode.h"

namespace {

Matrix3 Moved(float x) {
    Matrix3 m;
    m.SetTrans(Point3(x, 2.0f, 3.0f));
    return m;
}

FPInterface* TMInterface(Animatable* bone) {
    return dynamic_cast<FPInterface*>(bone->GetInterface(CAT_CONTROLLER_TM_INTERFACE));
}

Matrix3 SetupOf(Animatable* bone) {
    FPValue v;
    FPInterface* fpi = TMInterface(bone);
    if (!fpi || fpi->Invoke(CATTM_FN_GET_SETUPTM, v) != FPS_OK || !v.m) return Matrix3();
    return *v.m;
}

void SetSetup(Animatable* bone, const Matrix3& m) {
    FPParams p{FPValue::Copy(TYPE_MATRIX3_BV, m)};
    ASSERT_NE(TMInterface(bone), nullptr);
    ASSERT_EQ(TMInterface(bone)->Invoke(CATTM_FN_SET_SETUPTM, &p), FPS_OK);
}

using CATDuplicateTest = reftest::ReferenceTest;

TEST_F(CATDuplicateTest, ABonesLocalMatrixIsInPlaceOnTheDuplicateAfterItsReload) {
    const WStr file = WriteFile(L"rig.max", [&] {
        INode* parent = Dummy(L"Rig001");
        INode* bone = Dummy(L"Rig001 Spine");
        parent->AttachChild(bone);
        bone->SetTMController(host::NewCATBoneControl(parent, WStr(L"Spine")));
        SetSetup(bone->GetTMController(), Moved(1.0f));
    });
    TorvanesHelper* original = AddHelper(file, L"Rig");
    ASSERT_EQ(LoadReference(original), 1);
    INode* bone = Find(L"Rig001 Spine");
    ASSERT_NE(bone, nullptr);
    SetSetup(bone->GetTMController(), Moved(5.0f));

    Tab<int> first;
    int zero = 0;
    first.Append(1, &zero);
    DuplicateTorvanes(first);

    const INodeTab helpers = GetTorvaneNodes();
    ASSERT_EQ(helpers.Count(), 2);
    ASSERT_EQ(CountNodes(L"Rig001 Spine"), 2);
    int checked = 0;
    std::vector<INode*> all;
    std::function<void(INode*)> walk = [&](INode* n) {
        if (WStr(n->GetName()) == WStr(L"Rig001 Spine")) all.push_back(n);
        for (int c = 0; c < n->NumberOfChildren(); ++c)
            walk(n->GetChildNode(c));
    };
    walk(ip->GetRootNode());
    for (std::size_t i = 0; i < all.size(); ++i) {
        RefNode* record = GetRefNodeOf(all[i]);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(MatricesEqual(SetupOf(all[i]->GetTMController()), Moved(5.0f)))
            << "the bone of " << (record->GetHelper() == original ? "the original" : "the copy");
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

} // namespace
