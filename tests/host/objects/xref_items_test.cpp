// XRef items: the three interfaces in declaration order, their messages, saving, and the core
// interface's refresh, which clears every item's request and counts its calls; the controller's
// transform.

#include <gtest/gtest.h>

#include <memory>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "sdk/xref.h"
#include "support/message_listener.h"

namespace {

ReferenceTarget* Make(SClass_ID sc, Class_ID id) {
    auto* cd = host::FindClass(sc, id);
    return cd ? static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(FALSE)))
              : nullptr;
}

FPInterface* Iface(ReferenceTarget* t, Interface_ID id) {
    return dynamic_cast<FPInterface*>(t->GetInterface(id));
}

using Counter = testsupport::MessageListener;

struct ItemCase {
    const char* what;
    SClass_ID sclass;
    Class_ID id;
};

class XRefItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(XRefItems, InterfacesAnswerInDeclarationOrderAndSave) {
    ReferenceTarget* item = Make(GetParam().sclass, GetParam().id);
    ASSERT_NE(item, nullptr);
    FPInterface* main = Iface(item, XREF_ITEM_INTERFACE);
    FPInterface* proxy = Iface(item, XREF_PROXY_INTERFACE);
    FPInterface* third = Iface(item, XREF_THIRD_INTERFACE);
    ASSERT_TRUE(main && proxy && third);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(main->GetDesc()->GetFunction(i).id, i + 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(proxy->GetDesc()->GetFunction(i).id, i + 1);
    EXPECT_EQ(third->GetDesc()->GetFunction(0).id, 256);

    auto counter = std::make_unique<Counter>(item);
    FPParams source{FPValue::String(L"lib.max"), FPValue::String(L"Chrome")};
    main->Invoke(3, &source);
    FPParams on{FPValue::Bool(TRUE)};
    proxy->Invoke(6, &on);
    FPParams local{FPValue::Int(0x30001)};
    third->Invoke(257, &local);
    EXPECT_EQ(counter->Count(REFMSG_CHANGE), 3);
    FPValue v;
    main->Invoke(1, v);
    EXPECT_STREQ(v.s, L"lib.max");
    main->Invoke(4, v);
    EXPECT_TRUE(v.b) << "a new source asks for a refresh";
    third->Invoke(256, v);
    EXPECT_EQ(v.i, 1);

    // Saved and loaded.
    host::ChunkWriter writer;
    ASSERT_EQ(item->Save(&writer), IO_OK);
    ReferenceTarget* loaded = Make(GetParam().sclass, GetParam().id);
    const std::vector<std::uint8_t> bytes = writer.TakeBytes();
    host::ChunkReader reader(bytes);
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    Iface(loaded, XREF_PROXY_INTERFACE)->Invoke(7, v);
    EXPECT_TRUE(v.b);
    Iface(loaded, XREF_ITEM_INTERFACE)->Invoke(2, v);
    EXPECT_STREQ(v.s, L"Chrome");

    // The core refresh clears every request and is counted.
    const int before = host::XRefRefreshCount();
    GetCOREInterface(XREF_CORE_INTERFACE)->Invoke(1);
    EXPECT_EQ(host::XRefRefreshCount(), before + 1);
    main->Invoke(4, v);
    EXPECT_FALSE(v.b);
    Iface(loaded, XREF_ITEM_INTERFACE)->Invoke(4, v);
    EXPECT_FALSE(v.b);
    // The watcher was the item's one dependent: the item goes with it.
    counter.reset();
    loaded->DeleteThis();
}

// Each setter of the interfaces is one step of the undo system: undone and redone whole.
TEST_P(XRefItems, InterfaceChangesUndoAndRedo) {
    ReferenceTarget* item = Make(GetParam().sclass, GetParam().id);
    ASSERT_NE(item, nullptr);
    FPInterface* main = Iface(item, XREF_ITEM_INTERFACE);
    FPInterface* proxy = Iface(item, XREF_PROXY_INTERFACE);
    FPInterface* third = Iface(item, XREF_THIRD_INTERFACE);
    auto text = [](FPInterface* i, FunctionID fid) {
        FPValue v;
        i->Invoke(fid, v);
        return std::wstring(v.s ? v.s : L"");
    };
    auto flag = [](FPInterface* i, FunctionID fid) {
        FPValue v;
        i->Invoke(fid, v);
        return fid == 256 ? v.i : static_cast<int>(v.b);
    };
    struct Setter {
        FPInterface* iface;
        FunctionID fid;
        FPParams params;
    };
    const Setter setters[] = {
        {main, 3, {FPValue::String(L"lib.max"), FPValue::String(L"Brass")}},
        {proxy, 3, {FPValue::String(L"low.max"), FPValue::String(L"Low")}},
        {proxy, 4, {FPValue::Bool(TRUE)}},
        {proxy, 6, {FPValue::Bool(TRUE)}},
        {third, 257, {FPValue::Int(1)}},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.fid);
        theHold.Begin();
        FPParams params = s.params;
        s.iface->Invoke(s.fid, &params);
        theHold.Accept(L"setting");
    }
    auto expectSet = [&](bool set) {
        EXPECT_EQ(text(main, 2), set ? L"Brass" : L"");
        EXPECT_EQ(text(proxy, 1), set ? L"low.max" : L"");
        EXPECT_EQ(text(proxy, 2), set ? L"Low" : L"");
        EXPECT_EQ(flag(proxy, 5), set ? 1 : 0);
        EXPECT_EQ(flag(proxy, 7), set ? 1 : 0);
        EXPECT_EQ(flag(third, 256), set ? 1 : 0);
    };
    expectSet(true);
    for (size_t i = 0; i < std::size(setters); ++i)
        ASSERT_TRUE(host::Undo());
    expectSet(false);
    for (size_t i = 0; i < std::size(setters); ++i)
        ASSERT_TRUE(host::Redo());
    expectSet(true);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, XRefItems,
    ::testing::Values(ItemCase{"object", SCLASS_XREF_OBJECT, XREF_OBJECT_CLASS_ID},
                      ItemCase{"controller", SCLASS_CTRL_MATRIX3, XREF_CONTROLLER_CLASS_ID},
                      ItemCase{"material", SCLASS_MATERIAL, XREF_MATERIAL_CLASS_ID}),
    [](const auto& info) { return std::string(info.param.what); });

Point3 TransOf(Control* c) {
    Matrix3 m;
    Interval valid = FOREVER;
    c->GetValue(0, &m, valid, CTRL_ABSOLUTE);
    return m.GetTrans();
}

TEST(XRefController, KeepsItsTransformThroughSaveCloneAndCopy) {
    auto* c = static_cast<Control*>(Make(SCLASS_CTRL_MATRIX3, XREF_CONTROLLER_CLASS_ID));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsLeaf());
    auto counter = std::make_unique<Counter>(c);
    Matrix3 moved;
    moved.SetTrans(Point3(4, 5, 6));
    c->SetValue(0, &moved, 1, CTRL_ABSOLUTE);
    EXPECT_EQ(counter->Count(REFMSG_CHANGE), 1);
    FPParams source{FPValue::String(L"rig.max"), FPValue::String(L"Root")};
    Iface(c, XREF_ITEM_INTERFACE)->Invoke(3, &source);

    host::ChunkWriter writer;
    ASSERT_EQ(c->Save(&writer), IO_OK);
    auto* loaded = static_cast<Control*>(Make(SCLASS_CTRL_MATRIX3, XREF_CONTROLLER_CLASS_ID));
    const std::vector<std::uint8_t> bytes = writer.TakeBytes();
    host::ChunkReader reader(bytes);
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_EQ(TransOf(loaded), Point3(4, 5, 6));
    FPValue v;
    Iface(loaded, XREF_ITEM_INTERFACE)->Invoke(2, v);
    EXPECT_STREQ(v.s, L"Root");

    // A truncated transform is a load error.
    std::vector<std::uint8_t> cut = bytes;
    cut.resize(cut.size() - 4);
    host::ChunkReader shortReader(cut);
    auto* broken = static_cast<Control*>(Make(SCLASS_CTRL_MATRIX3, XREF_CONTROLLER_CLASS_ID));
    EXPECT_NE(broken->Load(&shortReader), IO_OK);
    broken->DeleteThis();

    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<Control*>(remap->CloneRef(c));
    remap->DeleteThis();
    EXPECT_EQ(TransOf(copy), Point3(4, 5, 6));
    Iface(copy, XREF_ITEM_INTERFACE)->Invoke(1, v);
    EXPECT_STREQ(v.s, L"rig.max");

    // Copy takes another transform controller's value.
    Matrix3 other;
    other.SetTrans(Point3(1, 0, 0));
    loaded->SetValue(0, &other, 1, CTRL_ABSOLUTE);
    c->Copy(loaded);
    EXPECT_EQ(TransOf(c), Point3(1, 0, 0));
    EXPECT_EQ(counter->Count(REFMSG_CHANGE), 3) << "each change sends its message";
    counter.reset();
    copy->DeleteThis();
    loaded->DeleteThis();
}

} // namespace
