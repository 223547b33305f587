#pragma once
// The file form of the host's item containers: only the number of slots is written; the items
// themselves are references, which the scene file restores into the slots after Load.

#include <cstddef>
#include <vector>

#include "sdk/chunkio.h"

namespace host {

inline IOResult SaveSlotCount(ISave* isave, int count) {
    constexpr USHORT kCountChunk = 0x0001;
    ULONG written = 0;
    isave->BeginChunk(kCountChunk);
    isave->Write(&count, sizeof(count), &written);
    isave->EndChunk();
    return IO_OK;
}

// Reads the slot count into `slots` (every slot empty); a count below 0 or above 2^20 is an
// error.
template <class Item> IOResult LoadSlotCount(ILoad* iload, std::vector<Item*>& slots) {
    constexpr USHORT kCountChunk = 0x0001;
    constexpr int kMaxItems = 1 << 20;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kCountChunk) {
            int count = 0;
            ULONG read = 0;
            if (iload->Read(&count, sizeof(count), &read) != IO_OK || count < 0 ||
                count > kMaxItems)
                return IO_ERROR;
            slots.assign(static_cast<std::size_t>(count), nullptr);
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

} // namespace host
