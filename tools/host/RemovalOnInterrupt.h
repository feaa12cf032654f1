#pragma once

// A half-written file that Ctrl-C (SIGINT) or SIGTERM would leave behind is removed first: while a
// RemovalOnInterrupt lives, either signal unlinks its file, then ends the process as the signal
// itself would (the same exit status). Only a signal whose action is the default one is taken over: a
// process that ignores it (a background job of a script) or handles it itself keeps that. The
// handler only calls unlink, sigaction and raise on a path copied beforehand into a static buffer, so
// one guard arms at a time in a process; a second one made meanwhile arms nothing. Plain C++; any
// thread; the constructor and destructor do not allocate.

#include <string>

namespace melvora::host
{
class RemovalOnInterrupt
{
public:
    explicit RemovalOnInterrupt(const std::string& path);
    ~RemovalOnInterrupt();
    RemovalOnInterrupt(const RemovalOnInterrupt&) = delete;
    RemovalOnInterrupt& operator=(const RemovalOnInterrupt&) = delete;

private:
    bool armed = false;
};
} // namespace melvora::host
