// IParamBlock: saving, loading and cloning, and the class the scene reader makes blocks with.
//
// Saved data: chunk 0x0100 with the version; then per parameter a chunk 0x0200 holding its
// type, animatable flag and id, followed by the sub-chunks 0x0211 (name) and 0x0210 (the
// constant's bytes: 4 for float, integer and boolean, 12 for colour and point3).

#include "sdk/control.h"
#include "sdk/iparamb.h"
#include "src/classes/builtin_class.h"
#include "src/scene/chunks.h"

namespace {

constexpr USHORT kVersionChunk = 0x0100;
constexpr USHORT kParam1Chunk = 0x0200;
constexpr USHORT kValue1Chunk = 0x0210;
constexpr USHORT kNameChunk = 0x0211;
constexpr int kMaxParams = 1 << 16; // more is a corrupt block

#pragma pack(push, 1)
struct Param1Header {
    int type;
    int animatable;
    DWORD id;
};
#pragma pack(pop)

bool IsLoadableType(int type) {
    return type == TYPE_FLOAT || type == TYPE_INT || type == TYPE_BOOL || type == TYPE_RGBA ||
           type == TYPE_POINT3;
}

// Reads the value sub-chunk of a parameter of this type.
IOResult ReadConstant(ILoad* iload, int type, ParamValue& v) {
    switch (type) {
    case TYPE_FLOAT: {
        float f = 0.0f;
        if (host::chunks::ReadValue(iload, f) != IO_OK) return IO_ERROR;
        v = f;
        return IO_OK;
    }
    case TYPE_INT:
    case TYPE_BOOL: {
        int i = 0;
        if (host::chunks::ReadValue(iload, i) != IO_OK) return IO_ERROR;
        v = i;
        return IO_OK;
    }
    default: {
        Point3 p;
        if (host::chunks::ReadValue(iload, p) != IO_OK) return IO_ERROR;
        v = p;
        return IO_OK;
    }
    }
}

// Reads the sub-chunks of one parameter chunk into p.
IOResult LoadParam(ILoad* iload, IParamBlock::Param& p) {
    Param1Header h{};
    ULONG read = 0;
    if (iload->Read(&h, sizeof(h), &read) != IO_OK || read != sizeof(h) || !IsLoadableType(h.type))
        return IO_ERROR;
    p.type = h.type;
    p.animatable = h.animatable ? TRUE : FALSE;
    p.id = h.id;
    if (h.type == TYPE_FLOAT)
        p.value = 0.0f;
    else if (h.type == TYPE_INT || h.type == TYPE_BOOL)
        p.value = 0;
    else
        p.value = Point3();
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult item = IO_OK;
        if (iload->CurChunkID() == kValue1Chunk) {
            item = ReadConstant(iload, h.type, p.value);
        } else if (iload->CurChunkID() == kNameChunk) {
            WStr name;
            item = host::chunks::ReadString(iload, name);
            p.name = name.str();
        }
        if (item != IO_OK || iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

} // namespace

IOResult IParamBlock::Save(ISave* isave) {
    host::chunks::WriteValue(isave, kVersionChunk, version_);
    for (const Param& p : params_) {
        isave->BeginChunk(kParam1Chunk);
        Param1Header h{p.type, p.animatable ? 1 : 0, p.id};
        ULONG written = 0;
        isave->Write(&h, sizeof(h), &written);
        host::chunks::WriteString(isave, kNameChunk, WStr(p.name));
        if (const auto* f = std::get_if<float>(&p.value))
            host::chunks::WriteValue(isave, kValue1Chunk, *f);
        else if (const auto* i = std::get_if<int>(&p.value))
            host::chunks::WriteValue(isave, kValue1Chunk, *i);
        else if (const auto* pt = std::get_if<Point3>(&p.value))
            host::chunks::WriteValue(isave, kValue1Chunk, *pt);
        isave->EndChunk();
    }
    return IO_OK;
}

IOResult IParamBlock::Load(ILoad* iload) {
    // Parameters are read aside, so a corrupt block keeps what it had.
    std::vector<Param> loaded;
    DWORD version = version_;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult item = IO_OK;
        if (iload->CurChunkID() == kVersionChunk) {
            item = host::chunks::ReadValue(iload, version);
        } else if (iload->CurChunkID() == kParam1Chunk) {
            if (static_cast<int>(loaded.size()) >= kMaxParams) return IO_ERROR;
            Param p;
            item = LoadParam(iload, p);
            loaded.push_back(std::move(p));
        }
        if (item != IO_OK || iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    if (res != IO_END) return IO_ERROR;
    // Controllers come back later as references; a block that had some keeps them only where
    // its loaded layout still has the parameter.
    for (std::size_t i = 0; i < loaded.size() && i < params_.size(); ++i)
        loaded[i].ctrl = params_[i].ctrl;
    for (std::size_t i = loaded.size(); i < params_.size(); ++i)
        if (params_[i].ctrl) ReplaceReference(static_cast<int>(i), nullptr);
    params_ = std::move(loaded);
    version_ = version;
    return IO_OK;
}

RefTargetHandle IParamBlock::Clone(RemapDir& remap) {
    auto* copy = new IParamBlock;
    copy->version_ = version_;
    copy->params_ = params_;
    for (Param& p : copy->params_)
        p.ctrl = nullptr;
    remap.AddEntry(this, copy);
    for (int i = 0; i < NumParams(); ++i)
        if (Control* c = GetController(i)) copy->ReplaceReference(i, remap.CloneRef(c));
    BaseClone(this, copy, remap);
    return copy;
}

namespace {
host::BuiltinClassDesc theParamBlockClass(
    L"ParamBlock", SCLASS_PARAMBLOCK, Class_ID(0x8, 0),
    [](BOOL) -> void* { return static_cast<Animatable*>(new IParamBlock); }, L"", 0);
} // namespace
