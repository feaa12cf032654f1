// JUCE hands its lazily loaded Xlib only to units that ask for it before its header is read: this
// unit is compiled without the precompiled header and outside the batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/XErrorTrap.h"

namespace tavrin
{

namespace
{
using Handler = int (*)(::Display*, XErrorEvent*);

// The innermost trap; only the message thread sets it.
XErrorTrap* innermost = nullptr;
} // namespace

struct XErrorTrapHandler
{
    static int handle(::Display* display, XErrorEvent* error)
    {
        XErrorTrap* outermost = nullptr;
        for (auto* trap = innermost; trap != nullptr; trap = trap->outer)
        {
            outermost = trap;
            if (trap->display == display && error->serial >= trap->firstSerial)
            {
                trap->failed = true;
                return 0;
            }
        }
        const auto replaced = outermost != nullptr ? reinterpret_cast<Handler>(outermost->replacedHandler) : nullptr;
        return replaced != nullptr ? replaced(display, error) : 0;
    }
};

XErrorTrap::XErrorTrap(_XDisplay* trapped) : display(trapped), outer(innermost)
{
    auto& x = *juce::X11Symbols::getInstance();
    x.xLockDisplay(display);
    // Errors of earlier requests, answered meanwhile, are their makers' and go to the handler replaced.
    firstSerial = NextRequest(display);
    if (outer == nullptr)
        replacedHandler = reinterpret_cast<void*>(x.xSetErrorHandler(&XErrorTrapHandler::handle));
    innermost = this;
}

XErrorTrap::~XErrorTrap()
{
    auto& x = *juce::X11Symbols::getInstance();
    awaitAnswers();
    innermost = outer;
    if (outer == nullptr)
        x.xSetErrorHandler(reinterpret_cast<Handler>(replacedHandler));
    x.xUnlockDisplay(display);
}

bool XErrorTrap::caughtError()
{
    awaitAnswers();
    return failed;
}

void XErrorTrap::awaitAnswers()
{
    // Nothing to wait for when the last request made was answered (one with a reply).
    if (LastKnownRequestProcessed(display) + 1 < NextRequest(display))
        juce::X11Symbols::getInstance()->xSync(display, False);
}

} // namespace tavrin
