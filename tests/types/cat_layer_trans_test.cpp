// The layer records of a node whose transform controller holds a layer transform controller:
// one record per layer under "TM", "LayerTrans", "L", the controller's own non-layer reference
// left out, earlier records under the same path replaced.

#include <gtest/gtest.h>

#include <string>

#include "records/RefBase.h"
#include "records/records_fixture.h"
#include "refanim/factory.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/trackedclasses.h"
#include "types/RefAnimCAT.h"

namespace {

// Three controller classes used to build the node: the layer controller, a class that sits between
// the layers and must get no layer record, and the transform controller that holds the layer
// controller in its single slot.
const Class_ID kLayerTransform(0x18d026a1, 0x347d1cf3);
const Class_ID kNotALayer(0x6e341cba, 0x6f9c52ca);
const Class_ID kPathTransform(0x4edf6dde, 0x3d77551c);

// Each name is followed by "/" and each number by ",", so a path of TM, LayerTrans and L with the
// numbers 3, 2, 1 gives "TM/LayerTrans/L/3,2,1,". The expected strings in the tests are written in
// this form.
std::wstring PathText(RefAnim* r) {
    std::wstring text;
    const NamePath names = r->GetPath();
    for (int i = 0; i < names.Count(); ++i)
        text += std::wstring(names[i].data()) + L"/";
    const Tab<int> numbers = r->GetPathByNumber();
    for (int i = 0; i < numbers.Count(); ++i)
        text += std::to_wstring(numbers[i]) + L",";
    return text;
}

class CATLayerTransTest : public recordstest::RecordsFixture {
protected:
    // The record comes from the factory by the first part of its class ID, so TearDown releases it
    // through MaybeAutoDelete and never deletes it directly.
    void SetUp() override {
        RecordsFixture::SetUp();
        helper = NewHelper(L"Ref");
        record = static_cast<RefAnimCAT*>(CreateRefAnim(RefAnimCAT::kClassID.PartA()));
    }
    void TearDown() override {
        record->MaybeAutoDelete();
        RecordsFixture::TearDown();
    }
    Control* New(const Class_ID& id) {
        // The cast assumes the instance the interface creates for a matrix3 controller class is a
        // Control.
        return static_cast<Control*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, id));
    }
    // A node whose transform controller holds a layer controller with a layer, the excluded
    // reference and a second layer, in this order.
    INode* TargetNode(const wchar_t* name) {
        INode* node = Dummy(name);
        Control* tm = New(kPathTransform);
        // The transform controller is given exactly one slot so that slot 0 can hold the layer
        // controller.
        EXPECT_TRUE(host::test::SetStandInSlotCount(tm, 1));
        layers = New(kLayerTransform);
        EXPECT_TRUE(host::test::SetStandInSlot(tm, 0, layers));
        first = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
        second = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
        // The layers go into slots 0 and 2 and the excluded class into slot 1. The expected
        // records end in the numbers 1 and 3, one more than each slot.
        EXPECT_TRUE(layers->AssignController(first, 0));
        EXPECT_TRUE(layers->AssignController(New(kNotALayer), 1));
        EXPECT_TRUE(layers->AssignController(second, 2));
        node->SetTMController(tm);
        return node;
    }
    // Returns one line per record of the node's RefBase that tracks first, second or an anim of
    // the excluded class, in the RefBase's own order. Null records and records of any other anim
    // are passed over, so records that are not about the layers do not disturb the comparison. A
    // node with no RefBase gives an empty list.
    std::vector<std::wstring> LayerRecordsOf(INode* node) {
        std::vector<std::wstring> out;
        RefBase* base = GetRefBaseOf(node);
        if (!base) return out;
        const Tab<RefAnim*> records = base->GetRefAnims();
        for (int i = 0; i < records.Count(); ++i) {
            RefAnim* r = records[i];
            if (!r) continue;
            if (r->GetAnim() == first)
                out.push_back(L"first " + PathText(r));
            else if (r->GetAnim() == second)
                out.push_back(L"second " + PathText(r));
            else if (r->GetAnim() && r->GetAnim()->ClassID() == kNotALayer)
                out.push_back(L"excluded");
        }
        return out;
    }

    TorvanesHelper* helper = nullptr;
    RefAnimCAT* record = nullptr;
    // Set by TargetNode and only meaningful after it has run.
    Control* layers = nullptr;
    Control* first = nullptr;
    Control* second = nullptr;
};

TEST_F(CATLayerTransTest, EveryLayerGetsARecordOnceUnderItsPath) {
    INode* target = TargetNode(L"IK Target");
    ASSERT_NE(helper->AddRefNode(target), nullptr);
    // What the node's record tracks of the excluded reference itself stays as it is.
    std::vector<std::wstring> expected;
    // Whatever excluded lines exist before the call are carried into the expectation, because
    // AddLayerTransRecords must neither add nor remove them. Since the lines follow the RefBase's
    // order, the layer records are also expected after them.
    for (const std::wstring& line : LayerRecordsOf(target))
        if (line == L"excluded") expected.push_back(line);
    expected.push_back(L"first TM/LayerTrans/L/3,2,1,");
    expected.push_back(L"second TM/LayerTrans/L/3,2,3,");
    record->AddLayerTransRecords(target);
    EXPECT_EQ(LayerRecordsOf(target), expected);
    // A second call must leave exactly the same lines: the earlier records are replaced, not
    // doubled.
    record->AddLayerTransRecords(target);
    EXPECT_EQ(LayerRecordsOf(target), expected) << "the earlier records were replaced";
}

TEST_F(CATLayerTransTest, NothingWithoutARecordOrALayerController) {
    INode* unrecorded = TargetNode(L"Unrecorded");
    // A node the helper never recorded must not be given a RefBase by this call.
    record->AddLayerTransRecords(unrecorded);
    EXPECT_EQ(GetRefBaseOf(unrecorded), nullptr);

    INode* plain = Dummy(L"Plain");
    ASSERT_NE(helper->AddRefNode(plain), nullptr);
    // A recorded node without a layer transform controller must keep its record count unchanged.
    const int before = GetRefBaseOf(plain)->NumRefAnims();
    record->AddLayerTransRecords(plain);
    EXPECT_EQ(GetRefBaseOf(plain)->NumRefAnims(), before);
    // A null node must simply return.
    record->AddLayerTransRecords(nullptr);
}

} // namespace
