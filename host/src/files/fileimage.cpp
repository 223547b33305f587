#include "fileimage.h"

#include <cstring>

#include "format.h"

namespace host::files {

bool FileWriter::Finish(std::vector<std::uint8_t>& bytes, std::wstring& error) {
    ChunkWriter objects;
    if (!objects_.WriteObjects(objects, error)) return false;
    ChunkWriter head;
    head.Write(kMagic, sizeof kMagic, nullptr);
    WriteU32(head, kFormatVersion);
    objects_.WriteClasses(head);

    bytes = head.TakeBytes();
    const std::vector<std::uint8_t>& o = objects.Bytes();
    bytes.insert(bytes.end(), o.begin(), o.end());
    ChunkWriter scene;
    scene.BeginChunk(SCENE);
    const std::vector<std::uint8_t>& t = tables_.Bytes();
    scene.Write(t.data(), static_cast<ULONG>(t.size()), nullptr);
    scene.EndChunk();
    const std::vector<std::uint8_t>& s = scene.Bytes();
    bytes.insert(bytes.end(), s.begin(), s.end());
    return true;
}

bool FileReader::Read(const std::uint8_t* data, std::size_t size, const ClassFactory& create,
                      std::wstring& error) {
    if (!data || size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = L"not a scene file";
        return false;
    }
    ChunkReader in(data + sizeof kMagic, size - sizeof kMagic);
    std::uint32_t version = 0;
    if (!ReadU32(in, version)) {
        error = L"the file is truncated";
        return false;
    }
    if (version != kFormatVersion) {
        error = L"unsupported scene-file version " + std::to_wstring(version);
        return false;
    }

    bool haveClasses = false, haveObjects = false, haveScene = false;
    for (;;) {
        IOResult r = in.OpenChunkDirect();
        if (r == IO_END) break;
        if (r != IO_OK) {
            error = L"the file is truncated or damaged";
            return false;
        }
        switch (in.CurChunkID()) {
        case CLASSES:
            if (haveClasses || !objects_.ReadClasses(in, error)) {
                if (error.empty()) error = L"the file has two class directories";
                return false;
            }
            haveClasses = true;
            break;
        case OBJECTS:
            if (!haveClasses || haveObjects) {
                error = L"the object list is misplaced";
                return false;
            }
            if (!objects_.ReadObjects(in, create, error)) return false;
            haveObjects = true;
            break;
        case SCENE:
            if (haveScene) {
                error = L"the file has two scene tables";
                return false;
            }
            tables_ = in.SubReader();
            haveScene = true;
            break;
        default: // chunks of later versions
            break;
        }
        in.CloseChunk();
    }
    if (!haveClasses || !haveObjects || !haveScene) {
        error = L"the file is truncated";
        return false;
    }
    return objects_.CheckReferences(error);
}

} // namespace host::files
