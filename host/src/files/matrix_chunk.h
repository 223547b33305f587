#pragma once
// A transform saved as a chunk of its own: the four rows of the matrix as twelve floats, row by
// row (x, y, z of each row).

#include "sdk/chunkio.h"
#include "sdk/matrix3.h"

namespace host {

IOResult SaveMatrixChunk(ISave* isave, USHORT id, const Matrix3& m);
// Reads the open chunk into m; IO_ERROR (m unchanged) when the chunk is not exactly twelve floats.
IOResult LoadMatrixChunk(ILoad* iload, Matrix3& m);

} // namespace host
