// The script side of CAT rigs: the class CATParent, whose constructor makes a CATParent node
// with its rig controller (the host makes the controller with the helper). The rig's members
// are the published interfaces of the helper, the rig controller and the rig's parts.
// `hostCATBranchLoads ()` shows the CAT branch files that CATMotion layers read:
// #(#(file, #(#(name, ...), ...)), ...); `hostClearCATBranchLoads ()` forgets them.

#include "sdk/catrig.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/scriptwrap.h"
#include "src/script/registry.h"

namespace host::script {

void InstallCATScripting() {
    RegisterScriptClass(
        L"CATParent", SCLASS_HELPER, CATPARENT_CLASS_ID, [](const maxscript::Args& args) {
            args.ExpectCount(0);
            Interface* ip = GetCOREInterface();
            auto* obj = static_cast<Object*>(ip->CreateInstance(SCLASS_HELPER, CATPARENT_CLASS_ID));
            auto* rig = static_cast<Control*>(static_cast<Animatable*>(
                ip->CreateInstance(SCLASS_CTRL_MATRIX3, CATPARENTTRANS_CLASS_ID)));
            if (!obj || !rig) maxscript::ThrowRuntimeError(L"Cannot create a CATParent");
            maxscript::Value node = CreateNodeWithKeywords(obj, args.keywords);
            UnwrapNode(node)->SetTMController(rig);
            return node;
        });
    SetSceneFunction(L"hostCATBranchLoads", [](const maxscript::Args& args) {
        args.ExpectCount(0);
        std::vector<maxscript::Value> loads;
        for (const test::CATBranchLoad& load : test::CATBranchLoads()) {
            std::vector<maxscript::Value> paths;
            for (const auto& path : load.paths) {
                std::vector<maxscript::Value> names;
                for (const auto& name : path)
                    names.push_back(maxscript::Value::String(name));
                paths.push_back(maxscript::Value::Array(std::move(names)));
            }
            loads.push_back(maxscript::Value::Array(
                {maxscript::Value::String(load.file), maxscript::Value::Array(std::move(paths))}));
        }
        return maxscript::Value::Array(std::move(loads));
    });
    SetSceneFunction(L"hostClearCATBranchLoads", [](const maxscript::Args& args) {
        args.ExpectCount(0);
        test::ClearCATBranchLoads();
        return maxscript::Value::Ok();
    });
}

} // namespace host::script
