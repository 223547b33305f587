#pragma once
// Reads the class directory and the objects of a scene file into a staging area: every object
// is created through the class directory and has run its Load before anything else happens;
// the references are restored only when the caller commits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/reference.h"

namespace host::files {

// Creates an object of a class for loading (ClassDesc::Create(TRUE)); null when the class is
// unknown.
using ClassFactory = std::function<ReferenceTarget*(SClass_ID, Class_ID)>;

class StagedObjects {
public:
    StagedObjects() = default;
    StagedObjects(const StagedObjects&) = delete;
    StagedObjects& operator=(const StagedObjects&) = delete;
    // Frees every staged object that was not kept (see Keep).
    ~StagedObjects();

    // Reads a CLASSES chunk; `in` is positioned inside it.
    bool ReadClasses(ChunkReader& in, std::wstring& error);
    // Reads an OBJECTS chunk (`in` inside it): creates and loads each object. Fails on an
    // unknown class, a Load that answers IO_ERROR or throws, and malformed object chunks.
    bool ReadObjects(ChunkReader& in, const ClassFactory& create, std::wstring& error);
    // Checks that every saved reference names an object of the file or one of the scene's
    // own objects, and every saved custom attribute a custom attribute of the file.
    bool CheckReferences(std::wstring& error) const;

    int Count() const { return static_cast<int>(objects_.size()); }
    bool IsId(std::int32_t id) const { return id >= 0 && id < Count(); }
    ReferenceTarget* Get(std::int32_t id) const {
        return objects_[static_cast<std::size_t>(id)].object;
    }

    // Puts another target in the place of object id: references to id are restored to it,
    // and the staged object is freed unless something kept still reaches it.
    void Substitute(std::int32_t id, ReferenceTarget* target);
    // What a saved reference stands for: the object (or its substitute), the scene's own
    // object (externals, indexed by format.h External), or null.
    ReferenceTarget* Resolve(std::int32_t ref,
                             const std::vector<ReferenceTarget*>& externals) const;

    // Restores the saved references (SetReference(i, t) for saved non-null targets with
    // i < NumRefs() asked after Load), in object order and index order, and gives every
    // object with saved custom attributes its container holding them; then runs the
    // post-load callbacks that the objects' loads registered.
    void RestoreReferences(const std::vector<ReferenceTarget*>& externals = {});
    // Hands over the objects that the given roots reach through references and
    // custom-attribute containers (the roots included); frees the rest. Call once, after
    // RestoreReferences.
    void Keep(const std::vector<ReferenceTarget*>& roots);

private:
    struct ClassEntry {
        SClass_ID superclass;
        Class_ID id;
        std::wstring name;
    };
    struct Entry {
        ReferenceTarget* object = nullptr;
        std::vector<std::int32_t> refs;
        // Object ids of the custom attributes; absent when the object had no container.
        std::vector<std::int32_t> attributes;
        bool hasContainer = false;
        ReferenceTarget* substitute = nullptr;
        bool kept = false;
    };
    bool ReadObject(ChunkReader& in, const ClassFactory& create, std::wstring& error);
    void FreeUnkept();

    std::vector<ClassEntry> classes_;
    std::vector<Entry> objects_;
    // Readers over the objects' data; the strings they handed out live until the stage ends.
    std::vector<std::unique_ptr<ChunkReader>> readers_;
    // The post-load callbacks of every object's load; those that never ran go with it.
    std::shared_ptr<PostLoadQueue> postLoad_ = std::make_shared<PostLoadQueue>();
};

// Little-endian integers from the open chunk (without fault injection); false when cut short.
bool ReadU32(ChunkReader& in, std::uint32_t& v);
bool ReadI32(ChunkReader& in, std::int32_t& v);

// Frees objects that nothing outside the list references: their references are dropped
// first (targets left without dependents go too), without undo records.
void FreeObjects(const std::vector<ReferenceTarget*>& objects);

} // namespace host::files
