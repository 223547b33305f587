#include "core/valuesdigest.h"

#include "core/sequencepair.h"
#include "sdk/iparamb2.h"

namespace {

std::uint64_t MixPoint(std::uint64_t d, float x, float y, float z) {
    return MixValues(MixValues(MixValues(d, FloatBits(x)), FloatBits(y)), FloatBits(z));
}

// The value of item i of parameter id, when the parameter holds numbers.
std::uint64_t MixParam(std::uint64_t d, IParamBlock2* block, ParamID id, int type, int i) {
    Interval valid = FOREVER;
    switch (ParamBaseType(type)) {
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL: {
        float v = 0.0f;
        return block->GetValue(id, 0, v, valid, i) ? MixValues(d, FloatBits(v)) : d;
    }
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX: {
        int v = 0;
        return block->GetValue(id, 0, v, valid, i) ? MixValues(d, static_cast<std::uint32_t>(v))
                                                   : d;
    }
    case TYPE_POINT3: {
        Point3 v;
        return block->GetValue(id, 0, v, valid, i) ? MixPoint(d, v.x, v.y, v.z) : d;
    }
    case TYPE_RGBA: {
        Color v;
        return block->GetValue(id, 0, v, valid, i) ? MixPoint(d, v.r, v.g, v.b) : d;
    }
    default:
        return d;
    }
}

} // namespace

std::uint64_t ValuesDigest(Animatable* a) {
    std::uint64_t d = MixValues(0, 0);
    if (!a) return d;
    const Class_ID cid = a->ClassID();
    d = MixValues(d, (std::uint64_t{cid.PartA()} << 32) | cid.PartB());
    d = MixValues(d, a->SuperClassID());
    for (int b = 0; b < a->NumParamBlocks(); ++b) {
        IParamBlock2* block = a->GetParamBlock(b);
        if (!block) continue;
        for (int p = 0; p < block->NumParams(); ++p) {
            const ParamID id = block->IndextoID(p);
            const int type = block->GetParameterType(id);
            d = MixValues(d, static_cast<std::uint32_t>(type));
            const int items = ParamIsTable(type) ? block->Count(id) : 1;
            d = MixValues(d, static_cast<std::uint32_t>(items));
            for (int i = 0; i < items; ++i)
                d = MixParam(d, block, id, type, i);
        }
    }
    return d;
}
