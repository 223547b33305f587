// Names, flags and G-buffer ids of materials and maps; the active viewport map and its slot.

#include <cstdint>

#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"

namespace {

constexpr USHORT kMtlBaseChunk = 0x4000;
constexpr USHORT kNameChunk = 0x4001;
constexpr USHORT kFlagsChunk = 0x4002;     // flag word, G-buffer id
constexpr USHORT kShownSlotChunk = 0x4003; // a material's shown map, as its map slot

class MtlNameRestore : public RestoreObj {
public:
    MtlNameRestore(MtlBase* mtl, WStr before, WStr after)
        : mtl_(mtl), serial_(mtl->HostSerial()), before_(std::move(before)),
          after_(std::move(after)) {}
    void Restore(int) override { Apply(before_); }
    void Redo() override { Apply(after_); }

private:
    void Apply(const WStr& name) {
        if (host::IsLive(mtl_, serial_)) mtl_->SetName(name);
    }
    MtlBase* mtl_;
    std::uint64_t serial_;
    WStr before_, after_;
};

} // namespace

void MtlBase::SetName(const WStr& name) {
    if (theHold.Holding() && !theHold.Restoring() && !theHold.Redoing())
        theHold.Put(new MtlNameRestore(this, name_, name));
    name_ = name;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

IOResult MtlBase::SaveMtlBase(ISave* isave) {
    ULONG written = 0;
    isave->BeginChunk(kMtlBaseChunk);
    isave->BeginChunk(kNameChunk);
    isave->WriteWString(name_);
    isave->EndChunk();
    isave->BeginChunk(kFlagsChunk);
    const ULONG words[2] = {mtlFlags, gbufID};
    isave->Write(words, sizeof(words), &written);
    isave->EndChunk();
    if (auto* mtl = dynamic_cast<Mtl*>(this)) {
        if (const int slot = mtl->ActiveTexmapSlot(); slot >= 0) {
            isave->BeginChunk(kShownSlotChunk);
            const std::int32_t value = slot;
            isave->Write(&value, sizeof(value), &written);
            isave->EndChunk();
        }
    }
    isave->EndChunk();
    return IO_OK;
}

IOResult MtlBase::LoadMtlBaseChunk(ILoad* iload) {
    if (iload->CurChunkID() != kMtlBaseChunk) return IO_OK;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kNameChunk) {
            wchar_t* text = nullptr;
            if (iload->ReadWStringChunk(text) != IO_OK) return IO_ERROR;
            name_ = WStr(text);
        } else if (iload->CurChunkID() == kFlagsChunk) {
            ULONG words[2] = {0, 0};
            ULONG read = 0;
            if (iload->Read(words, sizeof(words), &read) != IO_OK) return IO_ERROR;
            mtlFlags = words[0];
            gbufID = words[1];
        } else if (iload->CurChunkID() == kShownSlotChunk) {
            std::int32_t slot = -1;
            ULONG read = 0;
            if (iload->Read(&slot, sizeof(slot), &read) != IO_OK) return IO_ERROR;
            if (auto* mtl = dynamic_cast<Mtl*>(this)) mtl->ShowSlotWhenFilled(slot);
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

Texmap* Mtl::GetActiveTexmap() {
    if (pendingSlot_ >= 0 && pendingSlot_ < NumSubTexmaps())
        if (Texmap* m = GetSubTexmap(pendingSlot_)) {
            activeTexmap_ = m;
            activeSerial_ = m->HostSerial();
            pendingSlot_ = -1;
        }
    if (activeTexmap_ && !host::IsLive(activeTexmap_, activeSerial_)) activeTexmap_ = nullptr;
    return activeTexmap_;
}

void Mtl::SetActiveTexmap(Texmap* m) {
    activeTexmap_ = m;
    activeSerial_ = m ? m->HostSerial() : 0;
    pendingSlot_ = -1;
    NotifyDependents(FOREVER, PART_MTL_ACTIVE_TEXMAP, REFMSG_CHANGE);
}

int Mtl::ActiveTexmapSlot() {
    Texmap* shown = GetActiveTexmap();
    if (!shown) return pendingSlot_;
    for (int i = 0; i < NumSubTexmaps(); ++i)
        if (GetSubTexmap(i) == shown) return i;
    return -1;
}

void Mtl::ShowSlotWhenFilled(int slot) {
    pendingSlot_ = slot < 0 ? -1 : slot;
    if (pendingSlot_ >= 0) {
        activeTexmap_ = nullptr;
        activeSerial_ = 0;
    }
}
