// The record's base data in scene files: chunks 35 to 40 (the animatable is the host's
// reference 0).

#include <algorithm>

#include "refanim/RefAnim.h"
#include "sdk/chunkio.h"

namespace {

// A count in a file only sizes what the entries that follow fill in; a count beyond this is
// not reserved ahead.
constexpr int kMaxReservedEntries = 1024;

template <class T> IOResult WriteChunk(ISave* isave, USHORT id, const T& value) {
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res = isave->Write(&value, sizeof(T), &written);
    isave->EndChunk();
    return res;
}

template <class T> IOResult ReadValue(ILoad* iload, T& value) {
    ULONG read = 0;
    const IOResult res = iload->Read(&value, sizeof(T), &read);
    return res == IO_OK && read == sizeof(T) ? IO_OK : IO_ERROR;
}

// A count chunk: a negative count is corrupt data; a large one is only a hint.
IOResult ReadCount(ILoad* iload, int& reserve) {
    int count = 0;
    if (ReadValue(iload, count) != IO_OK || count < 0) return IO_ERROR;
    reserve = std::min(count, kMaxReservedEntries);
    return IO_OK;
}

} // namespace

IOResult RefAnim::Save(ISave* isave) {
    return SaveBase(isave);
}

IOResult RefAnim::SaveBase(ISave* isave) {
    const int names = Path.Count();
    if (WriteChunk(isave, REFANIM_PATH_COUNT_CHUNK, names) != IO_OK) return IO_ERROR;
    for (int i = 0; i < names; ++i) {
        isave->BeginChunk(REFANIM_PATH_NAME_CHUNK);
        const IOResult res = isave->WriteWString(Path[i].data());
        isave->EndChunk();
        if (res != IO_OK) return res;
    }
    const int numbers = PathByNumber.Count();
    if (WriteChunk(isave, REFANIM_NUMBERS_COUNT_CHUNK, numbers) != IO_OK) return IO_ERROR;
    for (int i = 0; i < numbers; ++i)
        if (WriteChunk(isave, REFANIM_NUMBER_CHUNK, PathByNumber[i]) != IO_OK) return IO_ERROR;
    if (WriteChunk(isave, REFANIM_STATE_CHUNK, OverriddenState) != IO_OK) return IO_ERROR;
    return WriteChunk(isave, REFANIM_FORCE_CHUNK, ForceOverride);
}

IOResult RefAnim::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        int reserve = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_PATH_COUNT_CHUNK:
            res = ReadCount(iload, reserve);
            if (res == IO_OK) Path.Resize(Path.Count() + reserve);
            break;
        case REFANIM_PATH_NAME_CHUNK: {
            wchar_t* text = nullptr;
            res = iload->ReadWStringChunk(text);
            if (res == IO_OK) {
                const WStr name(text);
                Path.Append(1, &name);
            }
            break;
        }
        case REFANIM_NUMBERS_COUNT_CHUNK:
            res = ReadCount(iload, reserve);
            if (res == IO_OK) PathByNumber.Resize(PathByNumber.Count() + reserve);
            break;
        case REFANIM_NUMBER_CHUNK: {
            int number = 0;
            res = ReadValue(iload, number);
            if (res == IO_OK) PathByNumber.Append(1, &number);
            break;
        }
        case REFANIM_STATE_CHUNK:
            res = ReadValue(iload, OverriddenState);
            break;
        case REFANIM_FORCE_CHUNK:
            res = ReadValue(iload, ForceOverride);
            break;
        default:
            res = LoadExtraChunk(iload);
            if (res == IO_END) res = IO_OK;
            break;
        }
        if (res != IO_OK) return res;
        if ((res = iload->CloseChunk()) != IO_OK) return res;
    }
    return res == IO_END ? IO_OK : res;
}
