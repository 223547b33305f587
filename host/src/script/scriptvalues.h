#pragma once
// Conversions between script values and the scene's values.

#include <vector>

#include "maxscript/maxscript.h"
#include "sdk/geom.h"
#include "sdk/inode.h"

namespace host::script {

inline maxscript::Value ToValue(const Point3& p) {
    return maxscript::Value::Point3(p.x, p.y, p.z);
}

inline Point3 ToPoint3(const maxscript::Value& v) {
    maxscript::Point3Value p = v.ToPoint3();
    return Point3(p.x, p.y, p.z);
}

// A colour from a point [r,g,b] or from a value with r, g and b properties (0..255 each), as
// 0x00BBGGRR.
DWORD ToColorRef(const maxscript::Value& v);
// A script colour (`color r g b`) from 0x00BBGGRR.
maxscript::Value FromColorRef(DWORD color);

// The nodes a value names: a node, an array or collection of nodes, or undefined (none).
std::vector<INode*> ToNodes(const maxscript::Value& v);
maxscript::Value NodesToArray(const std::vector<INode*>& nodes);

// Every scene node under the root, depth first.
std::vector<INode*> SceneNodes();

} // namespace host::script
