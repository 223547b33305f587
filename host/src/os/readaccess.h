#pragma once
// Opening a file for reading as the host's platform allows it, the one rule for every read of
// the host (scene files, file handles, the C runtime's files).

namespace host {

// A descriptor of the file at the native (UTF-8) path opened read-only (close-on-exec, never
// blocking on a FIFO), or -1 with errno set. Beyond what POSIX refuses, two refusals of the
// host's platform: a file whose permissions deny the caller reading (EACCES) stays unreadable
// to a privileged user too, who reads a file there only after changing its permissions; and a
// file that another program holds without sharing its reading (an exclusive lock, as `flock -x`
// takes one) cannot be opened while it does (EBUSY: the sharing violation).
int OpenForReading(const char* nativePath);

} // namespace host
