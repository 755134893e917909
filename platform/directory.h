#pragma once

#include <string>

// Directories and the entries in them, as far as writing a folder of files
// beside an old one and swapping the two needs. Failures are reported by the
// result only.

// What a name is, looked at without following a final symbolic link.
enum class TEntryKind { missing, directory, regularFile, symbolicLink, other };
TEntryKind entryKind(const std::string& name);
// What a name leads to, following symbolic links: never symbolicLink.
TEntryKind followedEntryKind(const std::string& name);

// True when the name is a directory without any entry.
bool directoryIsEmpty(const std::string& name);

// Creates a new directory named the prefix followed by six random
// characters, with the permissions a new directory gets (everyone's, less the
// umask). Returns its name, or an empty string.
std::string makeUniqueDirectory(const std::string& prefix);

// Gives the entry a new name in the same file system; an existing target is
// replaced only where the system does so (an empty directory by a directory).
bool renameEntry(const std::string& from, const std::string& to);

// Removes the entry and, for a directory, everything below it; symbolic links
// are removed, never followed. True when nothing is left.
bool removeTree(const std::string& name);
