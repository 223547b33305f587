#pragma once
// The recorder's shared state, for the files that implement the user-interface calls.

#include "sdk/uirecorder.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace host::ui::detail {

// Appends a request to the log and answers its index (nested requests may grow the log, so
// callers keep the index, not a reference).
std::size_t Record(Request request);
Request& At(std::size_t index);

// Scripted answers, or nothing when the queue of the kind has none that fits.
std::optional<int> TakeMessageBoxAnswer();
std::optional<DialogAnswer> TakeDialogAnswer(int templateId);
std::optional<OpenFileAnswer> TakeOpenFileAnswer();
std::optional<std::wstring> TakeSaveFileAnswer();
std::optional<std::wstring> TakeMenuAnswer();

// Records a message box and answers it from the queue (or its default); prints it.
int AnswerMessageBox(Request request);

int DefaultMessageBoxAnswer();
std::vector<DialogAction> DefaultDialogActions();
OpenFileAnswer DefaultOpenFileAnswer();

// Marks a request as taking its default; in fail mode prints it and raises RecorderError.
void NoteUnanswered(std::size_t index);

// A modal request is complete: hands its description to the printer.
void Finish(std::size_t index);

// Each part of the user interface forgets its test state (host::test::ClearUi).
void ResetWindows();
void ResetAppearance();
void ResetShell();
void ResetPromptLine();
void ResetOpenFile();
void ResetHistory();

} // namespace host::ui::detail
