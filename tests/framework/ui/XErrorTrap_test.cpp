#include "framework/ui/XErrorTrap.h"

#include "tests/framework/ui/DesktopFixture.h"

// Last: Xlib's macros (None, Bool...) must not reach the headers above.
#include <X11/Xlib.h>

#include <vector>

// A request of the trapped connection that fails is answered there: the error handler in place
// (a host's, which may end the process) never sees it, and stays in place all along. Every other
// error still reaches that handler.

namespace
{
struct SeenError
{
    ::Display* display;
    unsigned long serial;
};
std::vector<SeenError> errorsSeen;

int hostsHandler(::Display* display, XErrorEvent* error)
{
    errorsSeen.push_back({display, error->serial});
    return 0;
}

// A window id that no client holds: the server's own resource range never reaches it.
constexpr ::Window missingWindow = 0x7FFFFFF0;

// The trapped connection is the test's own, with JUCE's window system (and its Xlib) loaded.
class XErrorTrapTest : public tavrin::test::DesktopFixture
{
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        juce::Desktop::getInstance().getDisplays();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "these tests need a display";
        errorsSeen.clear();
        replaced = XSetErrorHandler(hostsHandler);
    }

    void TearDown() override
    {
        XSetErrorHandler(replaced);
        if (display != nullptr)
            XCloseDisplay(display);
    }

    ::Display* display = nullptr;
    XErrorHandler replaced = nullptr;
};

TEST_F(XErrorTrapTest, AFailedRequestOfTheTrappedConnectionIsAnsweredThereAndTheHandlerIsLeftAlone)
{
    {
        tavrin::XErrorTrap trap(display);
        // A host may save the handler and put it back meanwhile: it must find its own.
        EXPECT_EQ(XSetErrorHandler(hostsHandler), &hostsHandler) << "the trap's handler was in place";
        XWindowAttributes attributes{};
        EXPECT_EQ(XGetWindowAttributes(display, missingWindow, &attributes), 0);
        XMapWindow(display, missingWindow); // no reply: its error comes with the trap's last wait
        EXPECT_TRUE(trap.caughtError());
        XUnmapWindow(display, missingWindow);
    }
    EXPECT_TRUE(errorsSeen.empty());
    EXPECT_EQ(XSetErrorHandler(hostsHandler), &hostsHandler) << "the handler in place was changed";

    tavrin::XErrorTrap quiet(display);
    XSync(display, False);
    EXPECT_FALSE(quiet.caughtError());
}

TEST_F(XErrorTrapTest, ErrorsOfOtherConnectionsAndOfEarlierRequestsReachTheHandlerInPlace)
{
    auto* hosts = XOpenDisplay(nullptr);
    ASSERT_NE(hosts, nullptr);

    // Made before the trap, answered during it.
    const auto earlier = NextRequest(display);
    XMapWindow(display, missingWindow);
    {
        tavrin::XErrorTrap trap(display);
        const auto other = NextRequest(hosts);
        XMapWindow(hosts, missingWindow);
        XSync(display, False);
        XSync(hosts, False);
        EXPECT_FALSE(trap.caughtError());

        ASSERT_EQ(errorsSeen.size(), 2u);
        EXPECT_EQ(errorsSeen[0].display, display);
        EXPECT_EQ(errorsSeen[0].serial, earlier);
        EXPECT_EQ(errorsSeen[1].display, hosts);
        EXPECT_EQ(errorsSeen[1].serial, other);
    }
    XCloseDisplay(hosts);
}

TEST_F(XErrorTrapTest, NestedTrapsEachTakeTheirOwnErrors)
{
    tavrin::XErrorTrap outer(display);
    {
        tavrin::XErrorTrap inner(display);
        XMapWindow(display, missingWindow);
        EXPECT_TRUE(inner.caughtError());
    }
    EXPECT_FALSE(outer.caughtError());
    XMapWindow(display, missingWindow);
    EXPECT_TRUE(outer.caughtError());
    EXPECT_TRUE(errorsSeen.empty());
}

} // namespace
