#pragma once
// Chunked scene-file input and output, as objects see it from their Save and Load.
//
// A chunk is a 16-bit id and a 32-bit content length (little-endian) followed by its content.
// Content is raw bytes, sub-chunks, or raw bytes followed by sub-chunks; chunks nest to any
// depth. Wide strings reach the file as UTF-16LE.

#include "sdk/maxtypes.h"

class ISave {
public:
    virtual ~ISave() = default;

    // Opens a chunk inside the chunk open now (or at the top level of the object's data).
    virtual void BeginChunk(USHORT id) = 0;
    // Closes the innermost open chunk; its length is fixed then.
    virtual void EndChunk() = 0;
    // Appends n bytes to the innermost open chunk; *written (when given) receives the count.
    virtual IOResult Write(const void* buf, ULONG n, ULONG* written) = 0;
    // Appends the string as UTF-16LE followed by a 16-bit zero; null writes an empty string.
    // Usually the only content of its chunk (see ILoad::ReadWStringChunk).
    virtual IOResult WriteWString(const wchar_t* str) = 0;
};

class ILoad;

// Work that an object's Load leaves until the whole file is read: the host calls proc once,
// after every object of the file was loaded and got its references back. From that call on
// the callback belongs to itself (a proc usually ends with `delete this`); a callback whose
// load ends before that point is deleted by the host.
class PostLoadCallback {
public:
    virtual ~PostLoadCallback() = default;
    virtual void proc(ILoad* iload) = 0;
    // Lower priorities run first; callbacks of one priority run in the order registered.
    virtual int Priority() { return 5; }
};

class ILoad {
public:
    virtual ~ILoad() = default;

    // Opens the chunk whose header starts at the current read position of the innermost open
    // chunk. IO_END at the end of that level; IO_ERROR when the header is cut short or its
    // length runs past the enclosing chunk (nothing is opened then).
    virtual IOResult OpenChunk() = 0;
    // Id and content length of the innermost open chunk (0 when none is open).
    virtual USHORT CurChunkID() = 0;
    virtual ULONG CurChunkLength() = 0;
    // Id of the chunk that OpenChunk would open next, without opening it; 0 when there is none.
    virtual USHORT PeekNextChunkID() = 0;
    // Closes the innermost open chunk, skipping whatever of it was not read (unknown ids are
    // skipped this way). IO_ERROR when no chunk is open.
    virtual IOResult CloseChunk() = 0;
    // Reads n bytes from the current position; a read past the end of the open chunk reads
    // what is left and answers IO_ERROR. *read (when given) receives the count.
    virtual IOResult Read(void* buf, ULONG n, ULONG* read) = 0;
    // Reads the rest of the open chunk as a UTF-16LE string (a trailing zero is dropped). The
    // text stays owned by the loader until the load ends. IO_ERROR for an odd byte count.
    virtual IOResult ReadWStringChunk(wchar_t*& str) = 0;
    // The host takes cb and calls it once the load ends (see PostLoadCallback).
    virtual void RegisterPostLoadCallback(PostLoadCallback* cb) = 0;
};
