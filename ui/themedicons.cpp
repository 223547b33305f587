#include "ui/themedicons.h"

#include "core/pathutil.h"
#include "qt/qthelpers.h"
#include "sdk/interface.h"

#include <QFile>
#include <QPixmap>
#include <QSize>

#ifdef _WIN32
#include <QImage>
#endif

namespace {

// The themes in the order tried, for a light and for a dark window.
constexpr const char* kLightWindowThemes[] = {"Light", "Dark"};
constexpr const char* kDarkWindowThemes[] = {"Dark", "Light"};
constexpr int kEdges[] = {16, 20, 24, 30, 36, 48};

// The host icon system's icon, or an empty one. Its handles are Windows icons.
QIcon HostIcon(const QString& name) {
    int count = 0;
    const std::wstring resource = (QStringLiteral("Torvanes/") + name).toStdWString();
    HICON* handles = QtHelpers::CreateHIconsFromMultiResIcon(resource.c_str(), count);
    QIcon icon;
    if (!handles) return icon;
#ifdef _WIN32
    for (int i = 0; i < count; ++i) {
        if (!handles[i]) continue;
        const QImage image = QImage::fromHICON(handles[i]);
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
        DestroyIcon(handles[i]);
    }
#endif
    delete[] handles;
    return icon;
}

} // namespace

bool IsLightPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() >= 128;
}

QIcon LoadThemedIcon(const QString& name, const QPalette& palette) {
    QIcon hostIcon = HostIcon(name);
    if (!hostIcon.isNull()) return hostIcon;

    Interface* ip = GetCOREInterface();
    const wchar_t* root = ip ? ip->GetDir(APP_MAXROOT_DIR) : nullptr;
    if (!root || !*root) return QIcon();
    const auto& themes = IsLightPalette(palette) ? kLightWindowThemes : kDarkWindowThemes;
    for (const char* theme : themes) {
        QIcon icon;
        for (const int edge : kEdges) {
            const QString relative = QStringLiteral("UI_ln/Icons/%1/Torvanes/%2_%3.png")
                                         .arg(QLatin1String(theme), name, QString::number(edge));
            const QString path = QString::fromStdWString(
                JoinPath(WStr(root), WStr(relative.toStdWString().c_str())).data());
            if (QFile::exists(path))
                icon.addFile(path, QSize(edge, edge), QIcon::Normal, QIcon::Off);
        }
        if (!icon.isNull()) return icon;
    }
    return QIcon();
}
