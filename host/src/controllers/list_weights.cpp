#include "src/controllers/list_weights.h"

#include "sdk/chunkio.h"
#include "src/classes/builtin_class.h"
#include "src/scene/lambdarestore.h"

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

float ListWeights::Weight(int i) const {
    return i >= 0 && i < static_cast<int>(weights_.size()) ? weights_[static_cast<std::size_t>(i)]
                                                           : 1.0f;
}

void ListWeights::SetWeight(int i, float w) {
    if (i < 0 || i >= static_cast<int>(weights_.size())) return;
    if (weights_[static_cast<std::size_t>(i)] == w) return;
    std::vector<float> before = weights_;
    weights_[static_cast<std::size_t>(i)] = w;
    auto apply = [this](const std::vector<float>& v) {
        SetWeights(v, static_cast<int>(v.size()));
        NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    };
    PutRestore(
        this, [apply, before] { apply(before); }, [apply, after = weights_] { apply(after); },
        L"Weight");
    NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
}

void ListWeights::InsertWeight(int i) {
    if (i >= 0 && i <= static_cast<int>(weights_.size()))
        weights_.insert(weights_.begin() + i, 1.0f);
}

void ListWeights::EraseWeight(int i) {
    if (i >= 0 && i < static_cast<int>(weights_.size())) weights_.erase(weights_.begin() + i);
}

void ListWeights::SetWeights(const std::vector<float>& w, int count) {
    weights_ = w;
    weights_.resize(static_cast<std::size_t>(count < 0 ? 0 : count), 1.0f);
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
    return res == IO_END ? IO_OK : IO_ERROR;
}

ListWeights* NewListWeights() {
    return new ListWeights;
}

} // namespace host
