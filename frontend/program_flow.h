#pragma once

// The whole program: writes the banner, derives the source, help file and
// symbol file names from the command line, checks that the source exists,
// asks before an existing output file is overwritten and runs the
// compilation. Returns the exit status of a complete run; usage errors, a
// missing source and a refused overwrite end the process with status 1.
int koruMain(int argc, char** argv);
