// The bitmap texture map: a parameter block with the image's file name.

#include <atomic>

#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/builtin_class.h"
#include "src/materials/mtlbase_block_owner.h"

namespace host {
namespace {

class BitmapTex : public MtlBaseBlockOwner<Texmap, BitmapTex> {
public:
    BitmapTex() {
        static std::atomic<int> counter{0};
        WStr name;
        name.printf(L"Map #%d", ++counter);
        InitName(name);
    }

    Class_ID ClassID() override { return BITMAP_TEXMAP_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Bitmaptexture"; }
};

BuiltinClassDesc theBitmapTexClass(
    L"Bitmaptexture", SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* map = new BitmapTex;
        if (!loading) MakeAutoParamBlocks(&theBitmapTexClass, map);
        return static_cast<Animatable*>(map);
    },
    L"Maps");

ParamBlockDesc2
    theBitmapTexParams(0, L"bitmapParameters", 0, &theBitmapTexClass, P_AUTO_CONSTRUCT, 0,
                       {
                           ParamDef(BITMAPTEX_FILENAME, L"filename", TYPE_FILENAME).Default(L""),
                       });

} // namespace
} // namespace host
