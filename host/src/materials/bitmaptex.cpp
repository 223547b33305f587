// The bitmap texture map: a parameter block with the image's file name.

#include <atomic>

#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class BitmapTex : public BlockOwner<Texmap> {
public:
    BitmapTex() {
        static std::atomic<int> counter{0};
        WStr name;
        name.printf(L"Map #%d", ++counter);
        InitName(name);
    }

    Class_ID ClassID() override { return BITMAP_TEXMAP_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Bitmaptexture"; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BitmapTex;
        copy->InitName(GetName());
        copy->mtlFlags = mtlFlags;
        copy->gbufID = gbufID;
        CloneBlockInto(copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override { return SaveMtlBase(isave); }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (LoadMtlBaseChunk(iload) != IO_OK) return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }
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
