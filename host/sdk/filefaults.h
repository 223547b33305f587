#pragma once
// Injected failures of the scene-file operations, so that callers' failure paths can be tested.
// An injected fault throws out of the operation (the host's MAXException or another
// std::exception); the notification pairs still close (14 after 13, 10 after 9).

namespace host::test {

enum class FileOperation { Save, SaveNodes, Open, Merge };
enum class FaultKind {
    HostException,  // MAXException "Injected <operation> failure"
    OtherException, // std::runtime_error with the same text
};
enum class FaultPoint {
    // Before anything changes: save after 13 and before writing (the file and the
    // save-required flag stay as they were), open after 9 and before clearing the scene, merge
    // before reading.
    Start,
    // Merge only: the file's content is in the scene and each of its nodes announced (67), but
    // the post-merge notification has not gone out and the undo buffer is not cleared.
    AfterContent,
};

// The next call of the operation fails so; each injected fault fires once, the oldest first.
void InjectFileFault(FileOperation operation, FaultKind kind = FaultKind::HostException,
                     FaultPoint at = FaultPoint::Start);
void ClearFileFaults();
// Faults injected and not fired yet.
int PendingFileFaultCount();

} // namespace host::test
