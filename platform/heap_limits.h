#pragma once

// Has the heap give large blocks back to the system as soon as they are
// freed, and keep little free room at its end: for a program whose threads
// now and then build one large thing each, where a heap per thread would
// otherwise hold on to the largest each ever built.
void returnLargeBlocksAtOnce();
