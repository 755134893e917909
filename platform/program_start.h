#pragma once

// Readies the process for one of the programs and gives its arguments back:
// the standard streams carry bytes as they are, without any translation of
// line ends, and the arguments are bytes too. Where the system hands the
// command line over in wide characters, they come back in UTF-8, so that a
// file name keeps every character and a message quotes it as it was typed.
// The result lives as long as the process.
char** startProgram(int argc, char** argv);
