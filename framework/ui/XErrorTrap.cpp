// JUCE hands its lazily loaded Xlib only to units that ask for it before its header is read: this
// unit is compiled without the precompiled header and outside the batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/XErrorTrap.h"

#include <X11/Xproto.h>

namespace tavrin
{

namespace
{
using WireToError = Bool (*)(::Display*, XErrorEvent*, xError*);
using HookSetter = WireToError (*)(::Display*, int, WireToError);

// The innermost trap; only the message thread sets it.
XErrorTrap* innermost = nullptr;

// Xlib's own, loaded by JUCE: XESetWireToError is none of the functions that JUCE looks up.
HookSetter hookSetter()
{
    static juce::DynamicLibrary xLib("libX11.so.6");
    static const auto setter = reinterpret_cast<HookSetter>(xLib.getFunction("XESetWireToError"));
    return setter;
}
} // namespace

struct XErrorTrapHooks
{
    static Bool take(::Display* display, XErrorEvent* error, xError* wire)
    {
        XErrorTrap* setter = nullptr;
        for (auto* trap = innermost; trap != nullptr; trap = trap->outer)
        {
            if (trap->display != display)
                continue;
            if (error->serial >= trap->firstSerial)
            {
                trap->failed = true;
                return False;
            }
            setter = trap;
        }
        const auto replaced =
            setter != nullptr ? reinterpret_cast<WireToError>(setter->replacedHooks[wire->errorCode]) : nullptr;
        return replaced != nullptr ? replaced(display, error, wire) : True;
    }

    // Code 0 is no error; a trapped request may fail with a core error or any extension's.
    static void set(XErrorTrap& trap)
    {
        auto* setHook = hookSetter();
        if (setHook == nullptr)
            return;
        for (size_t code = 1; code < trap.replacedHooks.size(); ++code)
            trap.replacedHooks[code] =
                reinterpret_cast<void (*)()>(setHook(trap.display, static_cast<int>(code), &take));
        trap.hooksSet = true;
    }

    static void putBack(XErrorTrap& trap)
    {
        if (!trap.hooksSet)
            return;
        for (size_t code = 1; code < trap.replacedHooks.size(); ++code)
            hookSetter()(trap.display, static_cast<int>(code), reinterpret_cast<WireToError>(trap.replacedHooks[code]));
    }
};

XErrorTrap::XErrorTrap(_XDisplay* trapped) : display(trapped), outer(innermost)
{
    juce::X11Symbols::getInstance()->xLockDisplay(display);
    // Errors of earlier requests, answered meanwhile, are their makers' and go to the hooks replaced.
    firstSerial = NextRequest(display);
    bool outermostOfItsDisplay = true;
    for (auto* trap = outer; trap != nullptr; trap = trap->outer)
        outermostOfItsDisplay = outermostOfItsDisplay && trap->display != display;
    if (outermostOfItsDisplay)
        XErrorTrapHooks::set(*this);
    innermost = this;
}

XErrorTrap::~XErrorTrap()
{
    awaitAnswers();
    innermost = outer;
    XErrorTrapHooks::putBack(*this);
    juce::X11Symbols::getInstance()->xUnlockDisplay(display);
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
