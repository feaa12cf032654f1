#pragma once

// Answers the X errors of the requests one connection makes while the trap lives, on that
// connection, so that none reaches the error handler someone else installed (a host's toolkit may
// end its process on one). Xlib's error handler is one for the whole process: the trap's own
// handler takes only the errors of its connection and of the requests made after the trap began,
// hands any other on to the handler it replaced, and that handler is put back when the trap ends,
// after the server has answered every trapped request. The connection is locked meanwhile, so that
// no other thread's request falls into the trap. Traps may nest. Message thread; allocates nothing.

#include <juce_gui_basics/juce_gui_basics.h>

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
    void* replacedHandler = nullptr;

    friend struct XErrorTrapHandler;

    JUCE_DECLARE_NON_COPYABLE(XErrorTrap)
};

} // namespace tavrin
