// The bridge's own MAXScript function: hostSaveWindowImage <title> <file> saves the visible
// top-level window of that title as a PNG with its structure file beside it; false when no such
// window is visible. It never starts Qt.

#include "qt/windowimage.h"
#include "sdk/mxs.h"

#include <QString>

namespace {

maxscript::Value SaveWindowImageFn(const maxscript::Args& args) {
    args.ExpectCount(2);
    const QString title = QString::fromStdWString(args[0].ToString());
    const QString file = QString::fromStdWString(args[1].ToString());
    QWidget* window = host::qt::FindVisibleWindow(title);
    return maxscript::Value::Bool(window && host::qt::SaveWindowImage(window, file));
}

Primitive saveWindowImage(L"hostSaveWindowImage", &SaveWindowImageFn);

} // namespace
