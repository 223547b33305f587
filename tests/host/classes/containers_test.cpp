// Custom attributes and their container, and the reference-target container.

#include <gtest/gtest.h>

#include "sdk/classdesc.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace {

class Attrib : public CustAttrib {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 0xCA); }
    const wchar_t* GetName(bool) override { return L"Extra"; }
};

class Thing : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 0x11); }
    SClass_ID SuperClassID() override { return 0x100; }
};

std::vector<NotifyCustAttribChange> announced;
void OnStructure(void*, NotifyInfo* info) {
    announced.push_back(*static_cast<NotifyCustAttribChange*>(info->callParam));
}

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        announced.clear();
        RegisterNotification(&OnStructure, nullptr, NOTIFY_SUBANIM_STRUCTURE_CHANGED);
    }
    void TearDown() override {
        UnRegisterNotification(&OnStructure, nullptr, NOTIFY_SUBANIM_STRUCTURE_CHANGED);
        host::ClearUndoBuffer();
    }
};

TEST_F(ContainerTest, CustomAttributesRefuseAnimationCopyByDefault) {
    Attrib a;
    EXPECT_FALSE(a.CanCopyAnim());
    EXPECT_EQ(a.SuperClassID(), SCLASS_CUSTATTRIB);
    a.SetCanCopyAnim(TRUE);
    EXPECT_TRUE(a.CanCopyAnim());
}

TEST_F(ContainerTest, UserLevelEditsAllocateTheContainerAndBroadcast213) {
    auto* owner = new Thing;
    EXPECT_EQ(owner->GetCustAttribContainer(), nullptr);
    auto* a = new Attrib;
    host::AppendCustAttrib(owner, a);
    ICustAttribContainer* cc = owner->GetCustAttribContainer();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->ClassID(), CUSTATTRIB_CONTAINER_CLASS_ID);
    EXPECT_EQ(cc->SuperClassID(), SCLASS_CUSTATTRIB_CONTAINER);
    EXPECT_EQ(cc->GetOwner(), owner);
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    EXPECT_EQ(cc->GetCustAttrib(0), a);
    EXPECT_EQ(cc->SubAnim(0), a);
    EXPECT_EQ(cc->SubAnimName(0), WStr(L"Extra"));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].object, owner);
    EXPECT_EQ(announced[0].attrib, a);
    host::RemoveCustAttrib(owner, 0);
    EXPECT_EQ(cc->GetNumCustAttribs(), 0);
    EXPECT_EQ(announced.size(), 2u);
    owner->DeleteMe();
}

TEST_F(ContainerTest, ContainerEditsAreUndoableAndSendStructureChanged) {
    auto* owner = new Thing;
    owner->AllocCustAttribContainer();
    ICustAttribContainer* cc = owner->GetCustAttribContainer();
    auto* a = new Attrib;
    auto* b = new Attrib;
    cc->AppendCustAttrib(a);
    theHold.Begin();
    cc->InsertCustAttrib(0, b);
    cc->RemoveCustAttrib(1);
    theHold.Accept(L"attribs");
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    EXPECT_EQ(cc->GetCustAttrib(0), b);
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    EXPECT_EQ(cc->GetCustAttrib(0), a);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(cc->GetCustAttrib(0), b);
    EXPECT_EQ(cc->GetCustAttrib(5), nullptr);
    owner->DeleteMe();
}

// Something that references the container for a while.
class Holder : public ReferenceMaker {
public:
    explicit Holder(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Holder() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return held_; }

protected:
    void SetReference(int, RefTargetHandle t) override { held_ = t; }

private:
    RefTargetHandle held_ = nullptr;
};

TEST_F(ContainerTest, TheOwnerKeepsItsContainerWhenTheLastDependentGoes) {
    auto* owner = new Thing;
    owner->AllocCustAttribContainer();
    ICustAttribContainer* cc = owner->GetCustAttribContainer();
    const std::uint64_t serial = cc->HostSerial();
    { Holder holder(cc); }
    ASSERT_TRUE(host::IsLive(cc, serial));
    EXPECT_EQ(owner->GetCustAttribContainer(), cc);
    owner->DeleteMe();
    EXPECT_FALSE(host::IsLive(cc, serial));
}

TEST_F(ContainerTest, CloningAnOwnerCopiesItsAttributes) {
    auto* owner = new Thing;
    host::AppendCustAttrib(owner, new Attrib);
    auto* copy = new Thing;
    RemapDir* remap = host::NewRemapDir();
    owner->BaseClone(owner, copy, *remap);
    remap->DeleteThis();
    ICustAttribContainer* cc = copy->GetCustAttribContainer();
    ASSERT_NE(cc, nullptr);
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    EXPECT_NE(cc->GetCustAttrib(0), owner->GetCustAttribContainer()->GetCustAttrib(0));
    EXPECT_EQ(cc->GetOwner(), copy);
    owner->DeleteMe();
    copy->DeleteMe();
}

TEST_F(ContainerTest, RefTargContainerEntriesAreReferencesThatTransfersRepoint) {
    auto* container = static_cast<IRefTargContainer*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID)));
    ASSERT_NE(container, nullptr);
    auto* a = new Thing;
    auto* b = new Thing;
    EXPECT_EQ(container->AppendItem(a), 0);
    EXPECT_EQ(container->AppendItem(nullptr), 1);
    EXPECT_EQ(container->GetNumItems(), 2);
    EXPECT_EQ(container->NumRefs(), 2);
    a->TransferReferences(b);
    EXPECT_EQ(container->GetItem(0), b);
    EXPECT_TRUE(container->SetItem(1, a));
    EXPECT_TRUE(container->RemoveItem(0));
    EXPECT_EQ(container->GetItem(0), a);
    EXPECT_FALSE(container->RemoveItem(3));
    container->DeleteMe();
}

TEST_F(ContainerTest, AValueChangeOfTheStandInAttributeSends625) {
    auto* ca = static_cast<CustAttrib*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID)));
    ASSERT_NE(ca, nullptr);
    EXPECT_FALSE(ca->CanCopyAnim());
    auto* owner = new Thing;
    host::AppendCustAttrib(owner, ca);
    ICustAttribContainer* cc = owner->GetCustAttribContainer();

    class Heard : public ReferenceMaker {
    public:
        explicit Heard(ReferenceTarget* t) { ReplaceReference(0, t); }
        ~Heard() override { DeleteAllRefs(); }
        int NumRefs() override { return 1; }
        RefTargetHandle GetReference(int) override { return target; }
        RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID&, RefMessage m,
                                   BOOL) override {
            log.emplace_back(m, h);
            return REF_SUCCEED;
        }
        ReferenceTarget* target = nullptr;
        std::vector<std::pair<RefMessage, RefTargetHandle>> log;

    protected:
        void SetReference(int, RefTargetHandle t) override { target = t; }
    } heard(cc);

    ca->GetParamBlock(0)->SetValue(0, 0, 2.5f);
    bool sawCustAttrib = false;
    for (auto [m, h] : heard.log)
        sawCustAttrib = sawCustAttrib || (m == REFMSG_CUSTATTRIB_CHANGED && h == cc);
    EXPECT_TRUE(sawCustAttrib);
    owner->DeleteMe();
}

} // namespace
