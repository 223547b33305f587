#include "src/classes/class_scripting.h"

#include "sdk/mtl.h"
#include "sdk/scriptwrap.h"
#include "sdk/standardclasses.h"
#include "sdk/textobject.h"
#include "src/classes/script_color.h"
#include "src/classes/script_params.h"
#include "src/classes/stdmtl_scripting.h"
#include "src/paramblocks/paramblock1_script.h"

namespace host::script {

void InstallClassScripting() {
    // Once: the interpreter keeps host-provided globals (a reset of its globals forgets only the
    // scripts' own), and a script global of the same name only hides them.
    static bool installed = false;
    if (installed) return;
    installed = true;
    RegisterProvider(0, ParamBlockProvider());
    RegisterProvider(0, ParamBlock1Provider());
    RegisterProvider(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID, StandardMaterialProvider());
    InstallColorConstructor();
    RegisterScriptClass(L"Box", SCLASS_GEOMOBJECT, BOX_CLASS_ID);
    RegisterScriptClass(L"Sphere", SCLASS_GEOMOBJECT, SPHERE_CLASS_ID);
    RegisterScriptClass(L"Bend", SCLASS_OSMODIFIER, BEND_CLASS_ID);
    RegisterScriptClass(L"Standardmaterial", SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
    RegisterScriptClass(L"Bitmaptexture", SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    RegisterScriptClass(L"Checker", SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    RegisterScriptClass(L"Text", SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID);
}

} // namespace host::script
