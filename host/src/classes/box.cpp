// The box primitive: a geometry object whose size is its parameter block.

#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class Box : public BlockOwner<GeomObject> {
public:
    Class_ID ClassID() override { return BOX_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Box"; }
    BOOL HasUVW() override { return TRUE; }
    void InitNodeName(WStr& name) override { name = L"Box"; }

    // Centred on the pivot in x and y, standing on it in z.
    void GetLocalBoundBox(TimeValue t, INode*, Box3& box) override {
        if (!Block()) {
            box.Init();
            return;
        }
        const float l = Block()->GetFloat(BOX_LENGTH, t);
        const float w = Block()->GetFloat(BOX_WIDTH, t);
        const float h = Block()->GetFloat(BOX_HEIGHT, t);
        box.pmin = Point3(-w / 2, -l / 2, std::min(0.0f, h));
        box.pmax = Point3(w / 2, l / 2, std::max(0.0f, h));
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Box;
        CloneBlockInto(copy, remap);
        return copy;
    }
};

BuiltinClassDesc theBoxClass(
    L"Box", SCLASS_GEOMOBJECT, BOX_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* box = new Box;
        if (!loading) MakeAutoParamBlocks(&theBoxClass, box);
        return static_cast<Animatable*>(box);
    },
    L"Standard Primitives");

ParamBlockDesc2 theBoxParams(
    0, L"params", 0, &theBoxClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    {
        ParamDef(BOX_LENGTH, L"length", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(BOX_WIDTH, L"width", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(0.0f, 1e6f),
        ParamDef(BOX_HEIGHT, L"height", TYPE_WORLD, P_ANIMATABLE).Default(25.0f).Range(-1e6f, 1e6f),
        ParamDef(BOX_LENGTH_SEGS, L"lengthsegs", TYPE_INT, P_ANIMATABLE).Default(1).Range(1, 200),
        ParamDef(BOX_WIDTH_SEGS, L"widthsegs", TYPE_INT, P_ANIMATABLE).Default(1).Range(1, 200),
        ParamDef(BOX_HEIGHT_SEGS, L"heightsegs", TYPE_INT, P_ANIMATABLE).Default(1).Range(1, 200),
    });

} // namespace
} // namespace host
