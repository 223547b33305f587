#pragma once
// What the debug actions of both interfaces share: listener output, fixed scene nodes, the
// Biped master of a rig and a stopwatch.

#include "helper/optiming.h"
#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"
#include "sdk/wstr.h"

namespace actions {

inline INode* Node(const wchar_t* name) {
    return GetCOREInterface()->GetINodeByName(name);
}

inline void Print(const WStr& text) {
    the_listener->edit_stream->puts(text.data());
    the_listener->edit_stream->flush();
}

// "<label>: %f\n" lines of the timings.
inline void PrintTime(const wchar_t* format, double seconds) {
    WStr line;
    line.printf(format, seconds);
    Print(line);
}

// The master interface of the Biped rig whose node is called name, or null.
inline IBipMaster* BipMaster(const wchar_t* name) {
    INode* node = Node(name);
    Control* control = node ? node->GetTMController() : nullptr;
    return control ? static_cast<IBipMaster*>(control->GetInterface(I_BIPMASTER)) : nullptr;
}

} // namespace actions
