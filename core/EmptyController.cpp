#include "core/EmptyController.h"

#include "sdk/chunkio.h"

namespace {

constexpr ULONG kMatrixBytes = sizeof(Matrix3); // rows 0-3, then the flags word: 52 bytes

} // namespace

IOResult EmptyController::Save(ISave* isave) {
    isave->BeginChunk(kMatrixChunk);
    const IOResult result = isave->Write(&storedTM_, kMatrixBytes, nullptr);
    isave->EndChunk();
    return result;
}

IOResult EmptyController::Load(ILoad* iload) {
    const IOResult opened = iload->OpenChunk();
    if (opened != IO_OK) return opened;
    // Whatever the chunk's id, its content is the matrix; a short chunk leaves the matrix as
    // it was.
    Matrix3 tm;
    const IOResult result = iload->Read(&tm, kMatrixBytes, nullptr);
    if (result == IO_OK) storedTM_ = tm;
    iload->CloseChunk();
    return result;
}

RefTargetHandle EmptyController::Clone(RemapDir&) {
    return new EmptyController(storedTM_);
}

void EmptyController::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
    Matrix3* tm = static_cast<Matrix3*>(val);
    *tm = method == CTRL_RELATIVE ? storedTM_ * *tm : storedTM_;
}
