#pragma once

// The key tool's reading of a WAV file, block by block, refusing rates that the effect does not
// process before any sample is read. Plain C++; allocates.

#include "tools/key/KeyTool.h"

namespace melvora::tools
{
// A RecordingReader: messages and warnings begin with `path`.
std::unique_ptr<Recording> readRecordingFile(const std::string& path, std::vector<std::string>& warnings,
                                             std::string& error);
} // namespace melvora::tools
