// A plug-in helper from scripts: its parameter-block parameters and its mixin's functions are
// reachable on its node as on its object (`h.PersistRef = true`, `h.Reload()`).

#include "host/script/scriptscenetest.h"
#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/iparamb2.h"

namespace scenetest {
namespace {

using maxscript::Value;

enum : ParamID { kFileName = 1, kPersistRef = 6, kReloadType = 12 };
constexpr Interface_ID kMixinID(0x7e57f001, 0x1);
constexpr Class_ID kRefHelperID(0x7e57f001, 0x2);

class RefHelperDesc : public ClassDesc2 {
public:
    RefHelperDesc() { host::RegisterHostClass(this); }
    ~RefHelperDesc() override { host::UnregisterHostClass(this); }
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override;
    const wchar_t* ClassName() override { return L"TestRefHelper"; }
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
    Class_ID ClassID() override { return kRefHelperID; }
    const wchar_t* Category() override { return L"Tests"; }
};
RefHelperDesc theDesc;

ParamBlockDesc2 theBlock(0, L"TestRefHelper_Parameters", 0, &theDesc, P_AUTO_CONSTRUCT, 0,
                         {ParamDef(kFileName, L"FileName", TYPE_FILENAME).Default(L""),
                          ParamDef(kPersistRef, L"PersistRef", TYPE_BOOL).Default(0),
                          ParamDef(kReloadType, L"PersistReloadType", TYPE_INT).Default(1)});

FPInterfaceDesc theMixinDesc(kMixinID, L"TestRefHelper", 0, &theDesc, FP_MIXIN,
                             {{0, L"Reload", TYPE_INT}});

class RefHelper : public HelperObject, public FPMixinInterface {
public:
    Class_ID ClassID() override { return kRefHelperID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return block; }
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == kMixinID ? static_cast<FPMixinInterface*>(this)
                              : HelperObject::GetInterface(id);
    }
    using HelperObject::GetInterface;
    FPInterfaceDesc* GetDesc() override { return &theMixinDesc; }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override {
        if (fid != 0) return FPS_NO_SUCH_FUNCTION;
        ++reloads;
        result = FPValue::Int(1);
        return FPS_OK;
    }
    IParamBlock2* block = nullptr;
    int reloads = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { block = dynamic_cast<IParamBlock2*>(t); }
};

void* RefHelperDesc::Create(BOOL loading) {
    auto* h = new RefHelper();
    if (!loading) MakeAutoParamBlocks(h);
    return static_cast<Animatable*>(h);
}

class PluginObjectScriptTest : public ScriptSceneTest {};

TEST_F(PluginObjectScriptTest, ParametersAndMixinFunctionsAnswerOnTheNode) {
    auto* helper = static_cast<RefHelper*>(static_cast<Animatable*>(theDesc.Create(FALSE)));
    INode* node = ip->CreateObjectNode(helper, L"Torvane001");
    Run(L"h = $Torvane001\nh.PersistRef = true\nh.FileName = \"shots/a.max\"\n"
        L"h.PersistReloadType = 2");
    EXPECT_EQ(helper->block->GetInt(kPersistRef), 1);
    EXPECT_STREQ(helper->block->GetStr(kFileName), L"shots/a.max");
    EXPECT_EQ(helper->block->GetInt(kReloadType), 2);
    EXPECT_EQ(Run(L"$Torvane001.PersistRef"), Value::Bool(true));
    // The same on the object itself.
    EXPECT_EQ(Run(L"$Torvane001.baseObject.persistref"), Value::Bool(true));
    // The mixin's functions, on the node and on the object.
    EXPECT_EQ(Run(L"$Torvane001.Reload()"), Value::Integer(1));
    EXPECT_EQ(Run(L"$Torvane001.baseObject.Reload()"), Value::Integer(1));
    EXPECT_EQ(helper->reloads, 2);
    // The node's own properties come first.
    Run(L"$Torvane001.name = \"Renamed\"");
    EXPECT_STREQ(node->GetName(), L"Renamed");
    EXPECT_EQ(ErrorOf(L"$Renamed.NoSuchParameter = 1"),
              L"\"NoSuchParameter\" in $TestRefHelper:Renamed @ [0.000000,0.000000,0.000000]");
}

} // namespace
} // namespace scenetest
