#pragma once
// Broadcast notifications: plug-ins register callbacks for numbered host events; the host and
// plug-ins broadcast a code with an optional call parameter. See notifycodes.h for the codes.

#include <string>
#include <vector>

struct NotifyInfo {
    int intcode;     // the code being broadcast
    void* callParam; // what the broadcaster passed; null for codes without a parameter
};

typedef void (*NOTIFYPROC)(void* param, NotifyInfo* info);

// Adds one entry (fn, param, code); registering the same triple twice keeps two entries, and the
// callback then runs twice per broadcast. Answers 1, or 0 for a null fn.
int RegisterNotification(NOTIFYPROC fn, void* param, int code);

// Removes every entry matching (fn, param, code). Answers 1 when one or more were removed.
int UnRegisterNotification(NOTIFYPROC fn, void* param, int code);

// Calls every entry of code synchronously, in registration order, on the registrations as they
// stood when the broadcast began: an entry removed meanwhile is skipped, one added meanwhile
// waits for the next broadcast. A callback may broadcast again (nested broadcasts are complete
// before the outer one goes on).
void BroadcastNotification(int code);
void BroadcastNotification(int code, void* callParam);

namespace host::test {

// The codes broadcast since the last clear, in order (nested broadcasts where they began): the
// latest ones only, at least the last 4,096 (a long session drops the older ones).
const std::vector<int>& NotificationLog();
void ClearNotificationLog();

// The number of entries currently registered for code.
int RegisteredNotificationCount(int code);

// A render of the scene: NOTIFY_PRE_RENDER, then the frame, then NOTIFY_POST_RENDER. The frame
// draws nothing; it notes the names of the nodes a renderer would draw (their object renderable,
// the node renderable and not hidden, depth-first from the root), which RenderedNodes answers until
// the next render.
void Render();
const std::vector<std::wstring>& RenderedNodes();

} // namespace host::test
