#include "sdk/hostversion.h"

namespace host {
// Exported so that the loader can compare a plug-in's LibVersion with the host's own value.
unsigned long HostLibraryVersion() {
    return kLibraryVersion;
}
} // namespace host
