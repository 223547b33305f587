// First-generation parameter blocks: typed values, the last-notified parameter before the
// change message, controllers and sub-animatable numbering, undo, saving and cloning.

#include <gtest/gtest.h>

#include "sdk/chunkbuffer.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/iparamb.h"

namespace {

enum : int { kSize = 0, kCount = 1, kTint = 2, kOffset = 3, kOn = 4, kFixed = 5 };

const ParamBlockDescID kDesc[] = {
    {TYPE_FLOAT, TRUE, 10, L"size"},   {TYPE_INT, TRUE, 11, L"count"},
    {TYPE_RGBA, TRUE, 12, L"tint"},    {TYPE_POINT3, FALSE, 13, L"offset"},
    {TYPE_BOOL, TRUE, 14, L"enabled"}, {TYPE_FLOAT, FALSE, 15, nullptr},
};

// Logs each message from the block with its last-notified parameter at that moment.
class Listener : public ReferenceMaker {
public:
    explicit Listener(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Listener() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID&, RefMessage m,
                               BOOL) override {
        if (m == REFMSG_CHANGE) heard.push_back(static_cast<IParamBlock*>(h)->LastNotifyParamNum());
        return REF_SUCCEED;
    }
    ReferenceTarget* target = nullptr;
    std::vector<int> heard;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

class ParamBlock1Test : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        pb = CreateParameterBlock(kDesc, static_cast<int>(std::size(kDesc)), 3);
        ASSERT_NE(pb, nullptr);
        listener = new Listener(pb);
    }
    void TearDown() override {
        host::SetAnimating(false);
        host::ClearUndoBuffer();
        delete listener; // the block goes with its last dependent
        host::ClearUndoBuffer();
    }
    static Control* FloatCtrl() { return host::NewDefaultController(SCLASS_CTRL_FLOAT); }
    static Control* Point3Ctrl() { return host::NewDefaultController(SCLASS_CTRL_POINT3); }

    IParamBlock* pb = nullptr;
    Listener* listener = nullptr;
};

TEST_F(ParamBlock1Test, DescriptorTypesAndZeros) {
    EXPECT_EQ(pb->SuperClassID(), SCLASS_PARAMBLOCK);
    EXPECT_EQ(pb->NumParams(), 6);
    EXPECT_EQ(pb->GetVersion(), 3u);
    EXPECT_EQ(pb->GetParameterType(kTint), TYPE_RGBA);
    EXPECT_EQ(pb->GetParameterType(6), -1);
    EXPECT_EQ(pb->GetParamID(kOn), 14u);
    EXPECT_STREQ(pb->GetParamName(kFixed), L"");
    EXPECT_EQ(pb->FindParamByName(L"COUNT"), kCount);
    EXPECT_EQ(pb->FindParamByName(L""), -1);
    EXPECT_EQ(pb->GetFloat(kSize), 0.0f);
    EXPECT_EQ(pb->GetPoint3(kOffset), Point3());
    EXPECT_EQ(pb->NumRefs(), 6);

    const ParamBlockDescID bad[] = {{TYPE_STRING, FALSE, 1}};
    EXPECT_EQ(CreateParameterBlock(bad, 1), nullptr);
    EXPECT_EQ(CreateParameterBlock(kDesc, -1), nullptr);
}

TEST_F(ParamBlock1Test, TypedValuesAndRefusedKinds) {
    EXPECT_TRUE(pb->SetValue(kSize, 0, 2.5f));
    EXPECT_TRUE(pb->SetValue(kCount, 0, 7));
    EXPECT_TRUE(pb->SetValue(kTint, 0, Color(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(pb->SetValue(kOffset, 0, Point3(1, 2, 3)));
    EXPECT_TRUE(pb->SetValue(kOn, 0, 1));
    EXPECT_EQ(pb->GetFloat(kSize), 2.5f);
    EXPECT_EQ(pb->GetInt(kCount), 7);
    EXPECT_EQ(pb->GetColor(kTint), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(pb->GetPoint3(kTint), Point3(0.1f, 0.2f, 0.3f)) << "a colour reads as a point";
    EXPECT_EQ(pb->GetColor(kOffset), Color(1, 2, 3));
    EXPECT_EQ(pb->GetInt(kOn), 1);

    EXPECT_FALSE(pb->SetValue(kSize, 0, 3)) << "an int into a float parameter";
    EXPECT_FALSE(pb->SetValue(kCount, 0, 3.0f));
    EXPECT_FALSE(pb->SetValue(kOn, 0, Point3()));
    EXPECT_FALSE(pb->SetValue(-1, 0, 1.0f));
    EXPECT_FALSE(pb->SetValue(6, 0, 1.0f));
    Interval valid = FOREVER;
    int i = 0;
    EXPECT_FALSE(pb->GetValue(kSize, 0, i, valid));
    EXPECT_EQ(pb->GetFloat(kSize), 2.5f);
}

TEST_F(ParamBlock1Test, EveryWriteMarksItsParameterBeforeTheMessage) {
    pb->SetValue(kCount, 0, 4);
    pb->SetValue(kOffset, 0, Point3(1, 1, 1));
    pb->SetValue(kOffset, 0, Point3(1, 1, 1));
    EXPECT_EQ(listener->heard, (std::vector<int>{kCount, kOffset, kOffset}))
        << "an unchanged value is announced too";
    EXPECT_EQ(pb->LastNotifyParamNum(), kOffset);
}

TEST_F(ParamBlock1Test, ControllersHoldAnimatableValues) {
    pb->SetValue(kSize, 0, 4.0f);
    pb->SetValue(kCount, 0, 9);
    EXPECT_FALSE(pb->SetController(kOffset, Point3Ctrl())) << "not animatable";
    EXPECT_FALSE(pb->SetController(kSize, Point3Ctrl())) << "a float parameter";
    Control* size = FloatCtrl();
    ASSERT_TRUE(pb->SetController(kSize, size));
    EXPECT_EQ(pb->GetController(kSize), size);
    EXPECT_EQ(pb->GetReference(kSize), size);
    EXPECT_EQ(pb->GetFloat(kSize), 4.0f) << "the value moves into the controller";

    host::SetAnimating(true);
    pb->SetValue(kSize, 100, 8.0f);
    host::SetAnimating(false);
    EXPECT_EQ(pb->GetFloat(kSize, 50), 6.0f);

    ASSERT_TRUE(pb->SetController(kCount, FloatCtrl()));
    float f = 2.6f;
    listener->heard.clear();
    pb->GetController(kCount)->SetValue(0, &f);
    EXPECT_EQ(pb->GetInt(kCount), 3) << "an integer parameter rounds its controller";
    ASSERT_EQ(listener->heard, std::vector<int>{kCount})
        << "the controller's own message names the parameter";

    ASSERT_TRUE(pb->SetController(kTint, Point3Ctrl()));
    pb->SetValue(kTint, 0, Color(1, 0, 1));
    EXPECT_EQ(pb->GetColor(kTint), Color(1, 0, 1));

    ASSERT_TRUE(pb->RemoveController(kSize));
    EXPECT_EQ(pb->GetController(kSize), nullptr);
    EXPECT_EQ(pb->GetFloat(kSize, 100), 4.0f) << "the value at time 0 stays";
    EXPECT_FALSE(pb->RemoveController(kSize));
}

TEST_F(ParamBlock1Test, SubAnimatablesAreTheAnimatableParameters) {
    struct Case {
        int anim;
        int param;
    };
    for (const Case c : {Case{0, kSize}, Case{1, kCount}, Case{2, kTint}, Case{3, kOn}, Case{4, -1},
                         Case{-1, -1}}) {
        EXPECT_EQ(pb->AnimNumToParamNum(c.anim), c.param) << c.anim;
        if (c.param >= 0) {
            EXPECT_EQ(pb->ParamNumToAnimNum(c.param), c.anim);
        }
    }
    EXPECT_EQ(pb->ParamNumToAnimNum(kOffset), -1);
    EXPECT_EQ(pb->NumSubs(), 4);
    EXPECT_EQ(pb->SubAnimName(2), WStr(L"tint"));
    EXPECT_EQ(pb->SubNumToRefNum(3), kOn);
    EXPECT_TRUE(pb->CanAssignController(3));
    EXPECT_FALSE(pb->CanAssignController(4));
    Control* c = FloatCtrl();
    ASSERT_TRUE(pb->AssignController(c, 3));
    EXPECT_EQ(pb->SubAnim(3), c);
    EXPECT_EQ(pb->GetController(kOn), c);
}

TEST_F(ParamBlock1Test, UndoAndRedoOfValuesAndControllers) {
    theHold.Begin();
    pb->SetValue(kSize, 0, 1.5f);
    pb->SetValue(kOffset, 0, Point3(0, 0, 5));
    theHold.Accept(L"values");
    theHold.Begin();
    ASSERT_TRUE(pb->SetController(kCount, FloatCtrl()));
    theHold.Accept(L"controller");
    listener->heard.clear();

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->GetController(kCount), nullptr);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->GetFloat(kSize), 0.0f);
    EXPECT_EQ(pb->GetPoint3(kOffset), Point3());
    EXPECT_EQ(listener->heard.size() >= 2u, true) << "restored values are announced";
    EXPECT_EQ(pb->LastNotifyParamNum(), kSize) << "restores run newest first";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(pb->GetFloat(kSize), 1.5f);
    EXPECT_EQ(pb->GetPoint3(kOffset), Point3(0, 0, 5));
    ASSERT_TRUE(host::Redo());
    EXPECT_NE(pb->GetController(kCount), nullptr);
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> Saved(IParamBlock* pb) {
    host::ChunkWriter w;
    EXPECT_EQ(pb->Save(&w), IO_OK);
    return w.TakeBytes();
}

TEST_F(ParamBlock1Test, SaveAndLoadRoundTrip) {
    pb->SetValue(kSize, 0, 2.0f);
    pb->SetValue(kCount, 0, -3);
    pb->SetValue(kTint, 0, Color(0.5f, 0.25f, 1));
    pb->SetValue(kOn, 0, 1);
    const std::vector<std::uint8_t> bytes = Saved(pb);

    auto* loaded = new IParamBlock;
    host::ChunkReader r(bytes);
    ASSERT_EQ(loaded->Load(&r), IO_OK);
    EXPECT_EQ(loaded->NumParams(), 6);
    EXPECT_EQ(loaded->GetVersion(), 3u);
    EXPECT_EQ(loaded->GetFloat(kSize), 2.0f);
    EXPECT_EQ(loaded->GetInt(kCount), -3);
    EXPECT_EQ(loaded->GetColor(kTint), Color(0.5f, 0.25f, 1));
    EXPECT_EQ(loaded->GetInt(kOn), 1);
    EXPECT_STREQ(loaded->GetParamName(kOn), L"enabled");
    EXPECT_TRUE(loaded->IsAnimatable(kOn));
    EXPECT_FALSE(loaded->IsAnimatable(kOffset));
    loaded->MaybeAutoDelete();
}

TEST_F(ParamBlock1Test, CorruptDataIsALoadErrorAndChangesNothing) {
    pb->SetValue(kSize, 0, 2.0f);
    const std::vector<std::uint8_t> good = Saved(pb);
    // The version chunk (6 + 4 bytes), then the first parameter's chunk: its type, animatable
    // flag and id, its name chunk, its value chunk.
    const std::size_t firstType = 10 + 6;
    const std::size_t nameChunk = firstType + 12;
    const std::size_t valueChunk = nameChunk + 6 + good[nameChunk + 2];
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"unknown type", [&](auto& b) { PutU32(b, firstType, 8); }},
        {"cut short", [&](auto& b) { b.resize(b.size() - 3); }},
        {"value of the wrong size", [&](auto& b) { PutU32(b, valueChunk + 2, 2); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        auto* target = CreateParameterBlock(kDesc, 2);
        target->RawSet(kSize, 9.0f);
        host::ChunkReader r(bytes);
        EXPECT_NE(target->Load(&r), IO_OK) << c.what;
        EXPECT_EQ(target->NumParams(), 2) << c.what;
        EXPECT_EQ(target->GetFloat(kSize), 9.0f) << c.what;
        target->MaybeAutoDelete();
    }
}

TEST_F(ParamBlock1Test, CloneCopiesValuesAndClonesControllers) {
    pb->SetValue(kOffset, 0, Point3(4, 5, 6));
    ASSERT_TRUE(pb->SetController(kSize, FloatCtrl()));
    pb->SetValue(kSize, 0, 3.0f);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<IParamBlock*>(remap->CloneRef(pb));
    remap->DeleteThis();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPoint3(kOffset), Point3(4, 5, 6));
    ASSERT_NE(copy->GetController(kSize), nullptr);
    EXPECT_NE(copy->GetController(kSize), pb->GetController(kSize));
    EXPECT_EQ(copy->GetFloat(kSize), 3.0f);
    copy->SetValue(kSize, 0, 1.0f);
    EXPECT_EQ(pb->GetFloat(kSize), 3.0f);
    copy->MaybeAutoDelete();
}

} // namespace
