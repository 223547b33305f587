#pragma once
// Small helpers for the scene-file chunks of the type-specific records: a chunk holding one
// value or one wide string, and exact reads (a short read is an error).

#include "sdk/chunkio.h"
#include "sdk/wstr.h"

namespace typechunks {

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
