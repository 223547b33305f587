#include "helper/writtenorigin.h"

#include "core/classids.h"
#include "sdk/appdata.h"
#include "sdk/superclasses.h"

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kWrittenOriginChunk = 1;

// The node name, a line break, the file name.
std::wstring EncodedOrigin(const WrittenOrigin& origin) {
    return origin.NodeName.str() + L'\n' + origin.FileName.str();
}

void MarkOrigin(INode* node, const WrittenOrigin& origin) {
    const std::wstring text = EncodedOrigin(origin);
    AddAppDataChunk(node, TORVANESHELPER_CLASS_ID, SCLASS_HELPER, kWrittenOriginChunk,
                    static_cast<DWORD>(text.size() * sizeof(wchar_t)), text.data());
}

} // namespace

std::optional<WrittenOrigin> WrittenOriginOf(INode* node) {
    const AppDataChunk* chunk =
        node ? GetAppDataChunk(node, TORVANESHELPER_CLASS_ID, SCLASS_HELPER, kWrittenOriginChunk)
             : nullptr;
    if (!chunk || chunk->data.size() % sizeof(wchar_t) != 0) return std::nullopt;
    std::wstring text(chunk->data.size() / sizeof(wchar_t), L'\0');
    std::copy(chunk->data.begin(), chunk->data.end(),
              reinterpret_cast<unsigned char*>(text.data()));
    const std::size_t split = text.find(L'\n');
    if (split == std::wstring::npos) return std::nullopt;
    return WrittenOrigin{WStr(text.substr(0, split).c_str()), WStr(text.substr(split + 1).c_str())};
}

WrittenOriginMarks::WrittenOriginMarks(
    const std::vector<std::pair<INode*, const NestedReference*>>& nodes) {
    for (const auto& [node, entry] : nodes) {
        if (!node || !entry) continue;
        before_.emplace_back(node, WrittenOriginOf(node));
        MarkOrigin(node, WrittenOrigin{entry->NodeName, entry->FileName});
    }
}

WrittenOriginMarks::~WrittenOriginMarks() {
    for (const auto& [node, origin] : before_) {
        if (origin)
            MarkOrigin(node, *origin);
        else
            RemoveAppDataChunk(node, TORVANESHELPER_CLASS_ID, SCLASS_HELPER, kWrittenOriginChunk);
    }
}
