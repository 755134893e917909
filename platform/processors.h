#pragma once

// How many processors this process may run on (its affinity, as taskset
// or a container's limit sets it), at least 1: the size for a pool of
// threads that are to run at once.
unsigned usableProcessors();
