#pragma once
// Small helpers for the scene-file chunks of the type-specific records: the base chunk and the
// walk over a record's chunks, a chunk holding one value or one wide string, and exact reads (a
// short read is an error).

#include "refanim/RefAnim.h"
#include "sdk/chunkio.h"
#include "sdk/wstr.h"

namespace typechunks {

// The record's base data, wrapped in REFANIM_BASE_CHUNK.
inline IOResult WriteBaseChunk(RefAnim& record, ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult res = record.SaveBase(isave);
    isave->EndChunk();
    return res;
}

// Opens the record's chunks in turn: REFANIM_BASE_CHUNK loads the base data, any other chunk
// goes to readOwn(id), which answers IO_OK for a chunk it skips. The first error ends the walk
// and is answered.
template <class ReadOwn>
IOResult ReadRecordChunks(RefAnim& record, ILoad* iload, ReadOwn&& readOwn) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        const USHORT id = iload->CurChunkID();
        IOResult err = id == REFANIM_BASE_CHUNK ? record.RefAnim::Load(iload) : readOwn(id);
        if (err == IO_OK) err = iload->CloseChunk();
        if (err != IO_OK) return err;
    }
    return res == IO_END ? IO_OK : res;
}

// A chunk the record's own walk does not know, handed to its LoadExtraChunk; IO_END from there
// means the chunk was skipped.
inline IOResult ReadExtraChunk(RefAnim& record, ILoad* iload) {
    const IOResult res = record.LoadExtraChunk(iload);
    return res == IO_END ? IO_OK : res;
}

// One chunk holding the bytes of value.
template <class T> IOResult WriteValueChunk(ISave* isave, USHORT id, const T& value) {
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res = isave->Write(&value, sizeof(T), &written);
    isave->EndChunk();
    return res == IO_OK && written == sizeof(T) ? IO_OK : IO_ERROR;
}

inline IOResult WriteStringChunk(ISave* isave, USHORT id, const WStr& text) {
    isave->BeginChunk(id);
    const IOResult res = isave->WriteWString(text.data());
    isave->EndChunk();
    return res;
}

// Reads sizeof(T) bytes of the open chunk into value; a short read is IO_ERROR and leaves
// value as it was.
template <class T> IOResult ReadValue(ILoad* iload, T& value) {
    T read = value;
    ULONG n = 0;
    const IOResult res = iload->Read(&read, sizeof(T), &n);
    if (res != IO_OK || n != sizeof(T)) return IO_ERROR;
    value = read;
    return IO_OK;
}

// The wide string that is the content of the open chunk.
inline IOResult ReadString(ILoad* iload, WStr& text) {
    wchar_t* read = nullptr;
    const IOResult res = iload->ReadWStringChunk(read);
    if (res == IO_OK) text = WStr(read);
    return res;
}

} // namespace typechunks
