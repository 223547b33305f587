// Edits of a modifier's own data made in script go on the undo system as the host's do: the
// Morpher's channel names and switches, the Skin's vertex weights. `max undo` takes back that
// edit (not the one before it) and `max redo` makes it again, each sending the modifier's change
// message to its dependents.

#include <ostream>

#include "host/script/scriptscenetest.h"
#include "sdk/derivedobject.h"
#include "sdk/refmessages.h"

using namespace scenetest;

namespace {

struct DataEdit {
    const char* what;
    const wchar_t* build;  // makes node "Body" with the modifier first on its stack
    const wchar_t* read;   // what the user sees, as a string
    const wchar_t* edit;   // the edit
    const wchar_t* before; // read before the edit
    const wchar_t* after;  // read after it
};

void PrintTo(const DataEdit& e, std::ostream* os) {
    *os << e.what;
}

const wchar_t* const kMorpher = LR"(
    body = Box name:"Body"
    m = Morpher()
    addModifier body m
    for i = 1 to 3 do WM3_MC_BuildFromNode m i (Box name:("MT" + i as string))
)";

const wchar_t* const kSkin = LR"(
    body = Box name:"Body"
    sk = Skin()
    addModifier body sk
    skinOps.addBone sk (Dummy name:"BoneA") 1
    skinOps.addBone sk (Dummy name:"BoneB") 1
    skinOps.SetVertexWeights sk 2 #(1, 2) #(0.5, 0.5)
)";

const DataEdit kEdits[] = {
    {"morpher channel name", kMorpher, L"WM3_MC_GetName $Body.modifiers[1] 2",
     L"WM3_MC_SetName $Body.modifiers[1] 2 \"Smile\"", L"MT2", L"Smile"},
    {"morpher channel switch", kMorpher, L"(WM3_MC_IsActive $Body.modifiers[1] 3) as string",
     L"WM3_MC_SetActive $Body.modifiers[1] 3 false", L"true", L"false"},
    {"skin vertex weights", kSkin,
     L"((skinOps.GetVertexWeight $Body.modifiers[1] 2 1) * 100) as integer as string",
     L"skinOps.SetVertexWeights $Body.modifiers[1] 2 #(1, 2) #(0.2, 0.8)", L"50", L"20"},
};

class ModifierDataUndoTest : public ScriptSceneTest,
                             public ::testing::WithParamInterface<DataEdit> {
protected:
    std::wstring Read() { return Run(GetParam().read).AsString(); }
    Modifier* TheModifier() {
        INode* body = ip->GetINodeByName(L"Body");
        auto* derived = body ? dynamic_cast<IDerivedObject*>(body->GetObjectRef()) : nullptr;
        return derived ? derived->GetModifier(0) : nullptr;
    }
};

TEST_P(ModifierDataUndoTest, UndoAndRedoRestoreTheEditWithTheChangeMessage) {
    const DataEdit& e = GetParam();
    Run(e.build);
    host::ClearUndoBuffer();
    // An undoable edit before it, which the first undo must leave alone.
    Run(L"undo on ($Body.wirecolor = color 1 2 3)");
    Modifier* modifier = TheModifier();
    ASSERT_NE(modifier, nullptr);
    Watcher watcher({modifier});
    ASSERT_EQ(Read(), e.before);

    Run(std::wstring(L"undo on (") + e.edit + L")");
    EXPECT_EQ(Read(), e.after);
    EXPECT_TRUE(watcher.HeardMessage(REFMSG_CHANGE));

    watcher.heard.clear();
    Run(L"max undo");
    EXPECT_EQ(Read(), e.before) << "the edit is undone";
    EXPECT_TRUE(watcher.HeardMessage(REFMSG_CHANGE)) << "dependents hear of the undo";
    EXPECT_EQ(Run(L"$Body.wirecolor as string").AsString(), L"(color 1 2 3)")
        << "the edit before it stays";

    watcher.heard.clear();
    Run(L"max redo");
    EXPECT_EQ(Read(), e.after) << "the edit is redone";
    EXPECT_TRUE(watcher.HeardMessage(REFMSG_CHANGE)) << "dependents hear of the redo";

    // Made with undo off, the edit is on no undo step: undo takes back the colour.
    Run(L"max undo");
    EXPECT_EQ(Read(), e.before);
    Run(std::wstring(L"undo off (") + e.edit + L")");
    Run(L"max undo");
    EXPECT_EQ(Read(), e.after);
    EXPECT_NE(Run(L"$Body.wirecolor as string").AsString(), L"(color 1 2 3)");
    host::ClearUndoBuffer();
}

INSTANTIATE_TEST_SUITE_P(Edits, ModifierDataUndoTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<DataEdit>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (*c != ' ') name += *c;
                             return name;
                         });

} // namespace
