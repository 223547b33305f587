#include "src/files/matrix_chunk.h"

namespace host {

IOResult SaveMatrixChunk(ISave* isave, USHORT id, const Matrix3& m) {
    float f[12];
    for (int r = 0; r < 4; ++r) {
        const Point3 p = m.GetRow(r);
        f[r * 3] = p.x;
        f[r * 3 + 1] = p.y;
        f[r * 3 + 2] = p.z;
    }
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res = isave->Write(f, sizeof(f), &written);
    isave->EndChunk();
    return res;
}

IOResult LoadMatrixChunk(ILoad* iload, Matrix3& m) {
    float f[12];
    ULONG read = 0;
    if (iload->CurChunkLength() != sizeof(f) || iload->Read(f, sizeof(f), &read) != IO_OK ||
        read != sizeof(f))
        return IO_ERROR;
    for (int r = 0; r < 4; ++r)
        m.SetRow(r, Point3(f[r * 3], f[r * 3 + 1], f[r * 3 + 2]));
    return IO_OK;
}

} // namespace host
