// Animatable flag bits that belong to the plug-in (its record marks and the lock against
// auto-deletion): host work never sets them on anything and never clears them where the
// plug-in set them.

#include <gtest/gtest.h>

#include "host/files/scenefiles.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/modifier.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"

namespace {

constexpr DWORD kRecordMarks = 0x1000 | 0x400000;

// Every live animatable that carries one of the bits.
struct FindFlagged : AnimEnum {
    explicit FindFlagged(DWORD bits) : bits(bits) {}
    DWORD bits;
    std::vector<Animatable*> found;
    int proc(Animatable* anim) override {
        if (anim->TestAFlag(bits)) found.push_back(anim);
        return ANIM_ENUM_PROCEED;
    }
};

std::vector<Animatable*> Flagged(DWORD bits) {
    FindFlagged walk(bits);
    Animatable::EnumerateAllAnimatables(walk);
    return walk.found;
}

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<T*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

using PluginFlagsTest = filetest::SceneFileTest;

TEST_F(PluginFlagsTest, HostWorkNeitherSetsNorClearsThePluginsBits) {
    ASSERT_TRUE(Flagged(kRecordMarks).empty());
    std::vector<Animatable*> made;
    INode* marked = MakeNode(L"marked");
    marked->SetAFlag(kRecordMarks | A_LOCK_TARGET);
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        INode* node = ip->CreateObjectNode(Make<Object>(SCLASS_GEOMOBJECT, BOX_CLASS_ID), name);
        auto* mod = Make<Modifier>(SCLASS_OSMODIFIER, BEND_CLASS_ID);
        auto* mtl = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
        ASSERT_TRUE(host::ui::AddModifier(node, mod));
        node->SetMtl(mtl);
        for (Animatable* anim : std::initializer_list<Animatable*>{node, node->GetObjectRef(), mod,
                                                                   mtl, node->GetTMController()})
            made.push_back(anim);
    }
    auto* a = static_cast<INode*>(made[0]);
    auto* b = static_cast<INode*>(made[5]);

    // Edits, a deletion parked by undo, undo and redo of both, and a cleared buffer.
    theHold.Begin();
    marked->SetName(L"renamed");
    marked->Hide(TRUE);
    marked->Freeze(TRUE);
    a->AttachChild(marked);
    b->SetMtl(nullptr);
    theHold.Accept(L"edits");
    theHold.Begin();
    ip->DeleteNode(b);
    ip->DeleteNode(marked);
    theHold.Accept(L"delete");
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());

    EXPECT_EQ(Flagged(kRecordMarks), std::vector<Animatable*>{marked});
    EXPECT_TRUE(marked->TestAFlag(A_LOCK_TARGET));
    for (Animatable* anim : made)
        EXPECT_FALSE(anim->TestAFlag(A_LOCK_TARGET)) << anim->SuperClassID();

    // Saving and opening again: nothing the loader makes carries the marks.
    marked->ClearAFlag(kRecordMarks | A_LOCK_TARGET);
    host::ClearUndoBuffer();
    const std::wstring path = PathOf(L"flags.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    ASSERT_NE(ip->GetINodeByName(L"renamed"), nullptr);
    EXPECT_TRUE(Flagged(kRecordMarks).empty());
    INode* loaded = ip->GetINodeByName(L"a");
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->TestAFlag(A_LOCK_TARGET));
    EXPECT_FALSE(loaded->GetObjectRef()->TestAFlag(A_LOCK_TARGET));
    EXPECT_FALSE(loaded->GetMtl()->TestAFlag(A_LOCK_TARGET));
}

} // namespace
