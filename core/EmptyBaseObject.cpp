#include "core/EmptyBaseObject.h"

RefTargetHandle EmptyBaseObject::Clone(RemapDir&) {
    return new EmptyBaseObject();
}
