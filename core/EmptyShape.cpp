#include "core/EmptyShape.h"

RefTargetHandle EmptyShape::Clone(RemapDir&) {
    return new EmptyShape();
}
