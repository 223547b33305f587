#pragma once
// The standard material and map classes: one parameter block and the material base's name,
// flags, G-buffer id and shown map, with nothing else of their own to clone or save.

#include <type_traits>

#include "sdk/chunkio.h"
#include "sdk/mtl.h"
#include "src/classes/block_owner.h"

namespace host {

template <class Base, class Derived> class MtlBaseBlockOwner : public BlockOwner<Base> {
public:
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Derived;
        copy->InitName(this->GetName());
        copy->mtlFlags = this->mtlFlags;
        copy->gbufID = this->gbufID;
        this->CloneBlockInto(copy, remap);
        // A copy shows its own map of the slot the original shows.
        if constexpr (std::is_base_of_v<Mtl, Base>)
            copy->ShowSlotWhenFilled(this->ActiveTexmapSlot());
        return copy;
    }

    IOResult Save(ISave* isave) override { return this->SaveMtlBase(isave); }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (this->LoadMtlBaseChunk(iload) != IO_OK) return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }
};

} // namespace host
