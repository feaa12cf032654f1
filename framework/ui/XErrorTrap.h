#pragma once

// Answers the X errors of the requests one connection makes while the trap lives, on that
// connection, so that none reaches the error handler of the whole process, which belongs to someone
// else (a host, whose toolkit may end the process on one, and which it saves, restores and unloads
// around a plug-in as it pleases). That handler is never touched: for as long as the trap lives, the
// connection's own hooks for every error code (Xlib's wire-to-error hooks, which see each error of
// their connection before that handler does) take the errors of the requests made after the trap
// began, and hand any other on to the hooks they replaced, which are put back when the trap ends,
// after the server has answered every trapped request. The connection is locked meanwhile, so that
// no other thread's request falls into the trap. Traps may nest. Message thread; allocates nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

struct _XDisplay;

namespace tavrin
{

class XErrorTrap
{
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();

    // Whether a request made since the trap began failed; waits for the server's answer to all of them.
    bool caughtError();

private:
    void awaitAnswers();

    _XDisplay* display;
    unsigned long firstSerial = 0;
    bool failed = false;
    XErrorTrap* outer = nullptr;
    // The hooks that this trap replaced, by error code, where it is the outermost one of its connection.
    bool hooksSet = false;
    std::array<void (*)(), 256> replacedHooks{};

    friend struct XErrorTrapHooks;

    JUCE_DECLARE_NON_COPYABLE(XErrorTrap)
};

} // namespace tavrin
