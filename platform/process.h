#pragma once

// The only two ways the program ends itself. Every exit status of koru
// (1 for errors, 3 for damaged streams, 211 for collection errors) leaves
// through one of them.

// Ends the process through the normal exit path: exit handlers run and the
// standard streams are flushed.
[[noreturn]] void exitProcess(int status);

// Ends the process at once: no exit handlers, no flushing, no clean-up.
[[noreturn]] void abortProcess(int status);
