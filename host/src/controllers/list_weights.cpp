/*
 * Holds a ListWeights object's per-entry float weights and describes its class to the host with a
 * factory, so files can create it. Save writes every weight back to back as one chunk, Load
 * rebuilds the vector from that chunk, and Clone copies the vector before BaseClone.
 */
#include "src/controllers/list_weights.h"

#include "sdk/chunkio.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr USHORT kWeightsChunk = 0x0001;
// Entry counts above this are refused when a file is read.
constexpr std::size_t kMaxWeights = 1 << 16;

BuiltinClassDesc theListWeights(L"List_Weights", SCLASS_REFMAKER, LIST_WEIGHTS_CLASS_ID,
                                MakeFactory<ListWeights>(), L"Controllers", 0);

} // namespace

SClass_ID ListWeights::SuperClassID() {
    return SCLASS_REFMAKER;
}

RefTargetHandle ListWeights::Clone(RemapDir& remap) {
    auto* copy = new ListWeights;
    copy->weights_ = weights_;
    BaseClone(this, copy, remap);
    return copy;
}

IOResult ListWeights::Save(ISave* isave) {
    ULONG written = 0;
    isave->BeginChunk(kWeightsChunk);
    if (!weights_.empty())
        isave->Write(weights_.data(), static_cast<ULONG>(weights_.size() * sizeof(float)),
                     &written);
    isave->EndChunk();
    return IO_OK;
}

IOResult ListWeights::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kWeightsChunk) {
            // The count comes from the chunk's byte length; leftover bytes short of a whole float
            // are left unread. For example, a 10-byte chunk gives n = 2.
            const std::size_t n = iload->CurChunkLength() / sizeof(float);
            if (n > kMaxWeights) return IO_ERROR;
            weights_.assign(n, 1.0f);
            ULONG read = 0;
            if (n && (iload->Read(weights_.data(), static_cast<ULONG>(n * sizeof(float)), &read) !=
                          IO_OK ||
                      read != n * sizeof(float)))
                return IO_ERROR;
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    // OpenChunk ending with IO_END is the normal end of the object's chunks; any other result is
    // an error.
    return res == IO_END ? IO_OK : IO_ERROR;
}

ListWeights* NewListWeights() {
    return new ListWeights;
}

} // namespace host
