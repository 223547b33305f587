#pragma once
// Small helpers for the scene classes' own chunks: fixed-size values and strings.

#include <functional>
#include <type_traits>

#include "sdk/chunkio.h"
#include "sdk/wstr.h"

namespace host::chunks {

template <class T> void WriteValue(ISave* isave, USHORT id, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    ULONG written = 0;
    isave->BeginChunk(id);
    isave->Write(&value, sizeof(T), &written);
    isave->EndChunk();
}

inline void WriteString(ISave* isave, USHORT id, const WStr& text) {
    isave->BeginChunk(id);
    isave->WriteWString(text.data());
    isave->EndChunk();
}

// Reads the open chunk as one value of exactly sizeof(T) bytes.
template <class T> IOResult ReadValue(ILoad* iload, T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (iload->CurChunkLength() != sizeof(T)) return IO_ERROR;
    T v;
    ULONG read = 0;
    if (iload->Read(&v, sizeof(T), &read) != IO_OK || read != sizeof(T)) return IO_ERROR;
    value = v;
    return IO_OK;
}

inline IOResult ReadString(ILoad* iload, WStr& text) {
    wchar_t* s = nullptr;
    if (iload->ReadWStringChunk(s) != IO_OK) return IO_ERROR;
    text = WStr(s);
    return IO_OK;
}

// Opens the chunks of the current level one after the other and hands each to read (which
// answers IO_OK for chunks it does not know: they are skipped). The end of the level is
// success.
inline IOResult ForEachChunk(ILoad* iload, const std::function<IOResult(USHORT id)>& read) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (read(iload->CurChunkID()) != IO_OK) return IO_ERROR;
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

} // namespace host::chunks
