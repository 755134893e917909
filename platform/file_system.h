#pragma once

#include <string>

// True when a file, directory or other entry of that name exists. Only
// looks: nothing is opened. A symbolic link counts even when it leads
// nowhere, since writing through it would still create a file.
bool pathExists(const std::string& name);

// True when the name leads to an existing entry, following symbolic links:
// a link that leads nowhere names nothing to read.
bool pathLeadsSomewhere(const std::string& name);

// True when both names lead to one existing regular file (the same name,
// another spelling of it, a link), so that writing one changes the other.
// Devices are shared by nature and never count.
bool sameRegularFile(const std::string& first, const std::string& second);

// True when the name leads to a folder that is a mount point: another file
// system is mounted there, or it is the root.
bool isMountPoint(const std::string& folder);

// True when the name leads to the folder itself or to an entry below it,
// following symbolic links in both.
bool folderHolds(const std::string& folder, const std::string& name);
