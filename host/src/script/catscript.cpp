// The script side of CAT rigs: the class CATParent, whose constructor makes a CATParent node
// with its rig controller (the host makes the controller with the helper). The rig's members
// are the published interfaces of the helper, the rig controller and the rig's parts.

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
}

} // namespace host::script
