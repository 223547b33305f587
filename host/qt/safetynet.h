#pragma once
// Headless, a modal Qt dialog or popup that opens outside the seams would wait for a user who
// never comes: the safety net rejects it as soon as the event loop runs and records it as an
// unanswered request, so that a missed seam fails its test instead of hanging.

class QApplication;

namespace host::qt {

void InstallSafetyNet(QApplication* application);

} // namespace host::qt
