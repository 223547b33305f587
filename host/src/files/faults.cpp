#include "src/files/faults.h"

#include <deque>
#include <stdexcept>
#include <string>

#include "sdk/textconv.h"
#include "sdk/wstr.h"

namespace host {
namespace {

struct Fault {
    test::FileOperation operation;
    test::FaultKind kind;
    test::FaultPoint at;
};

std::deque<Fault>& Pending() {
    static auto* pending = new std::deque<Fault>();
    return *pending;
}

const wchar_t* Name(test::FileOperation op) {
    switch (op) {
    case test::FileOperation::Save:
        return L"save";
    case test::FileOperation::SaveNodes:
        return L"save-nodes";
    case test::FileOperation::Open:
        return L"open";
    case test::FileOperation::Merge:
        return L"merge";
    }
    return L"file";
}

} // namespace

namespace files {
void MaybeFail(test::FileOperation operation, test::FaultPoint at) {
    auto& pending = Pending();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->operation != operation) continue;
        // The oldest fault of the operation decides; it waits for its own point.
        if (it->at != at) return;
        const test::FaultKind kind = it->kind;
        pending.erase(it);
        const std::wstring text = std::wstring(L"Injected ") + Name(operation) + L" failure";
        if (kind == test::FaultKind::HostException) throw MAXException(text.c_str());
        throw std::runtime_error(ToUtf8(text));
    }
}
} // namespace files

namespace test {
void InjectFileFault(FileOperation operation, FaultKind kind, FaultPoint at) {
    // A fault after the content exists only for merges.
    if (at == FaultPoint::AfterContent && operation != FileOperation::Merge) at = FaultPoint::Start;
    Pending().push_back({operation, kind, at});
}
void ClearFileFaults() {
    Pending().clear();
}
int PendingFileFaultCount() {
    return static_cast<int>(Pending().size());
}
} // namespace test

} // namespace host
