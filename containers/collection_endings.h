#pragma once

// The two ways the containers end a call they cannot complete. Each is a
// process-wide handler: by default there is none and the process ends as
// described; a program that must go on (a viewer's reading interface, say)
// installs one that throws, which leaves the failed call before anything
// is changed. A handler that returns lets the process end as without it.

// A bad index, an absent item or an array that cannot grow: ends the
// process through the normal exit path with status 212 - code, without a
// message. Every caller passes 1.
[[noreturn]] void collectionError(int code);

using TCollectionErrorHandler = void (*)(int code);

// Installs the handler collectionError calls first (null for none) and
// returns the one installed before.
TCollectionErrorHandler setCollectionErrorHandler(
    TCollectionErrorHandler handler);

// An allocation that the classes cannot do without failed. Calls the
// handler, if any, and returns: the caller then ends as it always does (a
// collection error, or the report of an object the reader could not make).
void allocationFailed();

using TAllocationFailureHandler = void (*)();

// Installs the handler allocationFailed calls (null for none) and returns
// the one installed before.
TAllocationFailureHandler setAllocationFailureHandler(
    TAllocationFailureHandler handler);
