#pragma once
// What a save must not do without telling the user: write over a file the scene references
// (the file's content would be gone, and the scene would reference itself), or write a merged
// scene that lacks the content of references that are not loaded.
//
// A scene save over a referenced file is refused: while the host writes, the file is held open
// without sharing, so the host's save fails and the file stays as it was; the user is told which
// reference it is. A merged save names each reference it leaves out, once the file is written.

#include "sdk/notify.h"
#include "sdk/wstr.h"

class TorvanesHelper;

// The pre-save notification, before the scene's own pre-save handler moves anything.
void GuardScenePreSave(void* param, NotifyInfo* info);
// The post-save notification, after the scene's own post-save handler: the held file is let go
// and what the save refused or left out is reported.
void GuardScenePostSave(void* param, NotifyInfo* info);

// The reference other than except whose file (or proxy, or a file nested in it) is the file at
// path, or null.
TorvanesHelper* FindReferenceOfFile(const WStr& path, const TorvanesHelper* except = nullptr);
// What the file at path is to owner, for the user: "the file of the reference <name>" (its file
// or proxy) or "a file nested in the reference <name>".
WStr WhoseFile(TorvanesHelper* owner, const WStr& path);
// The name of the helper's node, for the user ("" without one).
WStr ReferenceName(TorvanesHelper* helper);
// A listener line and, when the host is not quiet, a message box with the same text.
void TellUser(const WStr& text);
