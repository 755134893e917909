#pragma once

// The object persistence layer in one include: the persistent interface,
// the class registry, the reader and writer streams with their identity
// tables, and the streams bound to files.
#include "objstream/class_registry.h"
#include "objstream/file_stream.h"
#include "objstream/object_stream.h"
#include "objstream/persistent.h"
