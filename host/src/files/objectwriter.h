#pragma once
// Writes a set of objects and everything they really depend on: a class directory and one
// chunk per object with its Save data and its reference table.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/reference.h"

namespace host::files {

class ObjectWriter {
public:
    // skip answers true for targets that are never written; references to them are written
    // as null.
    explicit ObjectWriter(std::function<bool(ReferenceTarget*)> skip = {});

    // Makes references to target name the open scene's own object k (format.h, External);
    // target itself is never written.
    void SetExternal(ReferenceTarget* target, std::int32_t k);

    // The object id of target, queued for writing when it is new; -1 for null and skipped,
    // the external value for the scene's own objects.
    std::int32_t Id(ReferenceTarget* target);
    // The object with that id.
    ReferenceTarget* Object(std::int32_t id) const {
        return objects_[static_cast<std::size_t>(id)];
    }

    // Saves every queued object and, transitively, the targets of its references for which
    // the maker's IsRealDependency answers true, into one OBJECTS chunk. A reference that is no
    // real dependency keeps its target when the file holds that target anyway, else it is
    // written as null. False with a reason when an object's Save fails.
    bool WriteObjects(ChunkWriter& out, std::wstring& error);
    // The CLASSES chunk for the objects written.
    void WriteClasses(ChunkWriter& out) const;

    int ObjectCount() const { return static_cast<int>(objects_.size()); }

private:
    struct ClassEntry {
        SClass_ID superclass;
        Class_ID id;
        std::wstring name;
    };
    // One object as its Save wrote it, with its references: object ids of real dependencies
    // (-1 for none), and the targets of the others, resolved once every object is known.
    struct SavedObject {
        std::uint32_t classIndex = 0;
        std::vector<std::uint8_t> data;
        std::vector<std::int32_t> refs;
        std::vector<ReferenceTarget*> weak;
        bool hasCustAttribs = false;
        std::vector<std::int32_t> custAttribs; // object ids, in the container's order
    };
    std::uint32_t ClassIndex(ReferenceTarget* target);
    bool SaveObject(std::int32_t id, SavedObject& saved, std::wstring& error);

    std::function<bool(ReferenceTarget*)> skip_;
    std::vector<ReferenceTarget*> objects_;                  // by id
    std::unordered_map<ReferenceTarget*, std::int32_t> ids_; // externals included
    std::vector<ClassEntry> classes_;
    std::map<std::pair<SClass_ID, Class_ID>, std::uint32_t> classIndex_;
};

// Little-endian integers into the open chunk.
void WriteU32(ChunkWriter& out, std::uint32_t v);
void WriteI32(ChunkWriter& out, std::int32_t v);

} // namespace host::files
