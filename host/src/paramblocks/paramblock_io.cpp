// Saving and loading a block's values. References (held targets and controllers) are saved and
// restored by the scene files; the block saves each table's item count so that Load sizes the
// tables before the references are restored.

#include "sdk/chunkio.h"
#include "sdk/classdesc.h"
#include "src/paramblocks/paramblock_impl.h"

namespace {

constexpr USHORT kBlockChunk = 0x0100;  // owner superclass, Class_ID, block id
constexpr USHORT kParamChunk = 0x0200;  // id, type, item count; then one chunk per item
constexpr USHORT kValueChunk = 0x0210;  // raw value bytes
constexpr USHORT kStringChunk = 0x0211; // a string (or, in older files, a bitmap's file name)
constexpr USHORT kNullChunk = 0x0212;   // a null string or no bitmap
constexpr USHORT kBitmapChunk = 0x0213; // a bitmap's BitmapInfo
constexpr int kMaxItems = 1 << 20;      // more is a corrupt count

#pragma pack(push, 1)
struct BlockHeader {
    ULONG superClassID;
    ULONG classA;
    ULONG classB;
    BlockID blockID;
};
struct ParamHeader {
    ParamID id;
    int type;
    int count;
};
#pragma pack(pop)

template <class T> IOResult WriteRaw(ISave* isave, const T& v) {
    ULONG written = 0;
    return isave->Write(&v, sizeof(T), &written);
}

template <class T> IOResult ReadRaw(ILoad* iload, T& v) {
    ULONG read = 0;
    IOResult res = iload->Read(&v, sizeof(T), &read);
    return res == IO_OK && read == sizeof(T) ? IO_OK : IO_ERROR;
}

void SaveValue(ISave* isave, const ParamValue& v) {
    if (auto* s = std::get_if<std::wstring>(&v)) {
        isave->BeginChunk(kStringChunk);
        isave->WriteWString(s->c_str());
    } else if (auto* b = std::get_if<PBBitmap>(&v)) {
        isave->BeginChunk(kBitmapChunk);
        PBBitmap copy = *b;
        copy.bi.Save(isave);
    } else if (std::holds_alternative<std::monostate>(v)) {
        isave->BeginChunk(kNullChunk);
    } else {
        isave->BeginChunk(kValueChunk);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_trivially_copyable_v<T> && !std::is_same_v<T, std::monostate>)
                    WriteRaw(isave, x);
            },
            v);
    }
    isave->EndChunk();
}

// Reads one item's value chunk into v, whose kind (from the default) says what to expect.
IOResult LoadValue(ILoad* iload, std::size_t kind, ParamValue& v) {
    IOResult res = iload->OpenChunk();
    if (res != IO_OK) return IO_ERROR;
    const bool textKind = kind == 7 || kind == 8;
    switch (iload->CurChunkID()) {
    case kNullChunk:
        if (textKind)
            v = std::monostate();
        else
            res = IO_ERROR;
        break;
    case kStringChunk: {
        if (!textKind) {
            res = IO_ERROR;
            break;
        }
        wchar_t* text = nullptr;
        res = iload->ReadWStringChunk(text);
        if (res != IO_OK) break;
        if (kind == 8)
            v = PBBitmap(WStr(text));
        else
            v = std::wstring(text ? text : L"");
        break;
    }
    case kBitmapChunk: {
        if (kind != 8) {
            res = IO_ERROR;
            break;
        }
        PBBitmap bitmap;
        res = bitmap.bi.Load(iload);
        if (res == IO_OK) v = bitmap;
        break;
    }
    case kValueChunk:
        switch (kind) {
        case 1: {
            int x = 0;
            res = ReadRaw(iload, x);
            v = x;
            break;
        }
        case 2: {
            float x = 0;
            res = ReadRaw(iload, x);
            v = x;
            break;
        }
        case 3: {
            Point2 x;
            res = ReadRaw(iload, x);
            v = x;
            break;
        }
        case 4: {
            Point3 x;
            res = ReadRaw(iload, x);
            v = x;
            break;
        }
        case 5: {
            Point4 x;
            res = ReadRaw(iload, x);
            v = x;
            break;
        }
        case 6: {
            Matrix3 x;
            res = ReadRaw(iload, x);
            v = x;
            break;
        }
        default:
            res = IO_ERROR;
            break;
        }
        break;
    default:
        res = IO_ERROR;
        break;
    }
    IOResult closed = iload->CloseChunk();
    return res == IO_OK ? closed : res;
}

ParamBlockDesc2* FindDesc(const BlockHeader& h) {
    auto* cd =
        dynamic_cast<ClassDesc2*>(host::FindClass(h.superClassID, Class_ID(h.classA, h.classB)));
    if (!cd) return nullptr;
    for (int i = 0; i < cd->NumParamBlockDescs(); ++i)
        if (ParamBlockDesc2* d = cd->GetParamBlockDesc(i); d && d->ID == h.blockID) return d;
    return nullptr;
}

} // namespace

IOResult IParamBlock2::Save(ISave* isave) {
    if (!desc_) return IO_ERROR;
    BlockHeader header{desc_->cd ? desc_->cd->SuperClassID() : 0,
                       desc_->cd ? desc_->cd->ClassID().PartA() : 0,
                       desc_->cd ? desc_->cd->ClassID().PartB() : 0, desc_->ID};
    isave->BeginChunk(kBlockChunk);
    WriteRaw(isave, header);
    isave->EndChunk();
    for (int i = 0; i < desc_->Count(); ++i) {
        const ParamDef& def = desc_->GetParamDefByIndex(i);
        if (def.flags & P_TRANSIENT) continue;
        const auto& items = impl_->slots[static_cast<std::size_t>(i)].items;
        ParamHeader ph{def.ID, def.type, static_cast<int>(items.size())};
        isave->BeginChunk(kParamChunk);
        WriteRaw(isave, ph);
        if (host::StorageOf(def) == host::ParamStorage::Plain)
            for (const host::ParamItem& item : items)
                SaveValue(isave, item.value);
        isave->EndChunk();
    }
    return IO_OK;
}

IOResult IParamBlock2::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
        case kBlockChunk: {
            BlockHeader h{};
            if (ReadRaw(iload, h) != IO_OK) return IO_ERROR;
            if (!desc_) {
                desc_ = FindDesc(h);
                if (!desc_) return IO_ERROR;
                Impl::InitSlots(*this);
            }
            break;
        }
        case kParamChunk: {
            if (!desc_) return IO_ERROR;
            ParamHeader ph{};
            if (ReadRaw(iload, ph) != IO_OK) return IO_ERROR;
            const int index = desc_->IDtoIndex(ph.id);
            if (index < 0) break; // a parameter this version no longer has
            const ParamDef& def = desc_->GetParamDefByIndex(index);
            if (def.type != ph.type || (def.flags & P_TRANSIENT)) break;
            if (ph.count < 0 || ph.count > kMaxItems) return IO_ERROR;
            if (!ParamIsTable(def.type) && ph.count != 1) return IO_ERROR;
            auto& items = impl_->slots[static_cast<std::size_t>(index)].items;
            items.assign(static_cast<std::size_t>(ph.count),
                         host::ParamItem{host::DefaultItemValue(def)});
            Impl::ItemsResized(*this);
            if (host::StorageOf(def) != host::ParamStorage::Plain) break;
            const std::size_t kind = host::ValueKindOf(def.type);
            for (auto& item : items)
                if (LoadValue(iload, kind, item.value) != IO_OK) return IO_ERROR;
            break;
        }
        default:
            break;
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END && desc_ ? IO_OK : IO_ERROR;
}
