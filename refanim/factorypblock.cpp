// The factory's creation functions of the parameter-block records.

#include "refanim/RefAnimPblock.h"
#include "refanim/RefAnimPblock2.h"
#include "refanim/factory.h"

RefAnim* NewRefAnimPblock() {
    return new RefAnimPblock();
}

RefAnim* NewRefAnimPblock2(int tabResizeOverride, int undoAsOneStep) {
    return new RefAnimPblock2(static_cast<BYTE>(tabResizeOverride), undoAsOneStep);
}
