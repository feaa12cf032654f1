#include "framework/ui/EditablePopupMenu.h"
#include "plugin/editor/PreferencePanel.h"
#include "tests/framework/ui/ScreenInspection.h"
#include "tests/plugin/editor/EditorFixture.h"
#include "tests/support/SpawnedTool.h"

#include <X11/Xlib.h>
#include <execinfo.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

// The editor in a host whose X error handler ends the process on any error, as a GTK host's does and
// as Xlib's default handler does: the plug-in's X connection is the process's, and so is the handler.
// JUCE installs no handler of its own in a plug-in, so the host's takes every error of JUCE's
// connection, whenever it was installed. Under a window manager that frames the host's window, with
// the preferences or the preset list showing, the host closes the editor, hides its window or the
// window manager restarts, at random moments; or it minimises its window while the window manager
// offers the panel the focus and restarts; or it destroys its window before it removes the view; or
// its display had never seen a window manager when the plug-in opened its own connection; or a client
// that asked for the clipboard is gone before the answer: the process must live through all of it.
//
// MELVORA_ENDING_HOST_SEED and MELVORA_ENDING_HOST_ROUNDS change the run (to count ends over many).

namespace
{
using tavrin::melvora::PreferencePanel;

// A host's top-level window, made on the host's own connection, which a window manager frames: the
// editor's window is embedded in it. Only windows that certainly exist are asked about here.
class FramedHostWindow
{
public:
    FramedHostWindow(::Display* hostDisplay, juce::Rectangle<int> bounds) : display(hostDisplay)
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), bounds.getX(), bounds.getY(),
                                     static_cast<unsigned int>(bounds.getWidth()),
                                     static_cast<unsigned int>(bounds.getHeight()), 0, 0, 0);
        XStoreName(display, window, "Ending host");
        setMapped(true);
    }
    ~FramedHostWindow()
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }

    ::Window id() const { return window; }

    void setMapped(bool mapped)
    {
        if (mapped)
            XMapWindow(display, window);
        else
            XUnmapWindow(display, window);
        XSync(display, False);
    }

    // Back from minimised, as a task bar asks the window manager for it (EWMH _NET_ACTIVE_WINDOW): the
    // window stays mapped in a frame that the window manager hid.
    void restore()
    {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2; // from a pager or a task bar
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XSync(display, False);
    }

    ::Window parent() const
    {
        ::Window root = 0, parentWindow = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parentWindow, &children, &count);
        if (children != nullptr)
            XFree(children);
        return parentWindow;
    }

private:
    ::Display* display;
    ::Window window = 0;

    JUCE_DECLARE_NON_COPYABLE(FramedHostWindow)
};

// Openbox on the test's display, restarted as a user restarts it: every frame is destroyed and made
// again. Each instance marks a file once it has started (before that, a window mapped meanwhile may
// stay unmanaged and unmapped).
class WindowManager
{
public:
    WindowManager() { start({}); }

    // Whether the last instance has started and the one it replaced has ended.
    bool runs() const { return ready.existsAsFile() && (replaced == nullptr || !replaced->running()); }

    // A new instance takes the screen over; the old one lets its windows go and ends.
    void replace()
    {
        replaced = std::move(process);
        start({"--replace"});
    }

    // Ended, then started again.
    void killAndStart()
    {
        ::kill(process->id(), SIGTERM);
        process->wait(std::chrono::seconds(30));
        start({});
    }

private:
    void start(std::vector<std::string> arguments)
    {
        ready = marks.getNonexistentChildFile("started", "");
        arguments.insert(arguments.end(),
                         {"--sm-disable", "--startup", "touch " + ready.getFullPathName().toStdString()});
        process = std::make_unique<spawnedTool::Process>("/usr/bin/openbox", arguments);
    }

    juce::TemporaryFile folder;
    juce::File marks = (folder.getFile().createDirectory(), folder.getFile());
    juce::File ready;
    std::unique_ptr<spawnedTool::Process> process, replaced;
};

enum class HostHandler
{
    endsLikeAToolkit, // prints the error and aborts, as GDK's does
    xlibDefault,      // Xlib's own: prints the error and exits
};

::Display* hostConnection = nullptr;

int endTheHost(::Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "The host ends: X error %s, request %d.%d, resource 0x%lx, serial %lu, on %s connection\n",
                 text, event->request_code, event->minor_code, event->resourceid, event->serial,
                 display == hostConnection ? "the host's" : "the plug-in's");
    // Who asked: a request that waits for its answer gets its error before it returns.
    void* callers[32];
    backtrace_symbols_fd(callers, backtrace(callers, 32), 2);
    std::fflush(nullptr);
    std::abort();
}

// The processor and its editor, with nothing done to the display beforehand: what a host that knows
// nothing of window managers has.
class PluginOnABareDisplay : public tavrin::test::MessageThreadFixture
{
protected:
    ~PluginOnABareDisplay() override
    {
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<MelvoraPlugin> processor = std::make_unique<MelvoraPlugin>();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The host: its own connection and its X error handler, the window manager it may start, and the
// editor embedded in its windows; over the plug-in as either fixture has it.
template <typename PluginFixture>
class EndingHost : public PluginFixture, public testing::WithParamInterface<HostHandler>
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        hostConnection = display;
        ASSERT_NE(display, nullptr);
        XSetErrorHandler(this->GetParam() == HostHandler::endsLikeAToolkit ? endTheHost : nullptr);
        hostHandler = XSetErrorHandler(nullptr);
        XSetErrorHandler(hostHandler);
    }

    void TearDown() override
    {
        if (display == nullptr)
            return;
        // Still the host's, which stays for the rest of the process: nothing of the plug-in's left its
        // own handler in place.
        EXPECT_EQ(XSetErrorHandler(hostHandler), hostHandler);
        windowManager.reset();
        XCloseDisplay(display);
        hostConnection = nullptr;
    }

    void openEditorIn(FramedHostWindow& window)
    {
        auto& editor = this->editor;
        if (editor == nullptr)
            editor.reset(this->processor->createEditor());
        wrapper.addAndMakeVisible(*editor);
        wrapper.setBounds(editor->getBoundsInParent());
        wrapper.addToDesktop(0, reinterpret_cast<void*>(window.id()));
        wrapper.setVisible(true);
    }

    // The window's state on the host's connection; only for windows that exist.
    bool viewable(::Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The message loop runs for a random while: the next step comes at a random moment of what the
    // last one set going.
    void runForAWhile(std::mt19937& random)
    {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random));
        this->runUntil([&] { return std::chrono::steady_clock::now() >= until; });
    }

    // As a VST3 host closes the editor: removed(), its window destroyed, then the view released. A host
    // may also destroy its window first, the editor's with it, and call removed() a while later.
    enum class Removal
    {
        beforeTheWindowGoes,
        afterTheWindowWent,
    };
    void closeEditor(std::optional<FramedHostWindow>& window, std::mt19937& random,
                     Removal removal = Removal::beforeTheWindowGoes)
    {
        if (removal == Removal::afterTheWindowWent)
        {
            window.reset();
            runForAWhile(random);
        }
        wrapper.removeFromDesktop();
        window.reset();
        runForAWhile(random);
        wrapper.removeAllChildren();
        this->editor.reset();
    }

    bool windowManagerFrames(const FramedHostWindow& window)
    {
        return this->runUntil([&] { return window.parent() != DefaultRootWindow(display); });
    }

    ::Display* display = XOpenDisplay(nullptr);
    std::optional<WindowManager> windowManager;
    XErrorHandler hostHandler = nullptr;
    juce::Component wrapper;
};

class EditorInAnEndingHostTest : public EndingHost<tavrin::test::EditorFixture>
{
protected:
    void TearDown() override
    {
        goneWindow.reset(); // made on the host's connection, which closes
        EndingHost::TearDown();
    }

    // The preferences or the preset list open and on the screen; false when it did not come.
    bool openPreferences()
    {
        controlAs<juce::Button>("PreferencesButton").triggerClick();
        return runUntil(
            [&]
            {
                auto* panel = findOnDesktop<PreferencePanel>();
                return panel != nullptr && panel->isShowing() && viewable(tavrin::test::nativeWindowOf(*panel));
            });
    }

    bool openPresetList()
    {
        auto* microtuning = openMicrotuningView();
        if (microtuning == nullptr)
            return false;
        // A window manager that gives the focus to the host's window as it maps it closes a list
        // opened meanwhile: opened again.
        auto& box = microtuning->getPresetBox();
        return runUntil(
            [&]
            {
                auto* list = box.getPopup();
                if (list == nullptr)
                    box.showPopup();
                return list != nullptr && viewable(tavrin::test::nativeWindowOf(*list));
            });
    }

    // As a window manager offers a window the focus (ICCCM WM_TAKE_FOCUS), a few times over, with the
    // current time, which the server always takes; waits until the server has them all (the window
    // is one of the plug-in's that exists now).
    void offerTheFocus(::Window window)
    {
        XEvent offer{};
        offer.xclient.type = ClientMessage;
        offer.xclient.window = window;
        offer.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        offer.xclient.format = 32;
        offer.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_TAKE_FOCUS", False));
        offer.xclient.data.l[1] = CurrentTime;
        for (int i = 0; i < 4; ++i)
            XSendEvent(display, window, False, NoEventMask, &offer);
        XSync(display, False);
    }

    // Runs the message loop until done() holds, offering the preference panel the focus all the while.
    bool runOfferingThePanelTheFocus(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout = tavrin::test::messageTimeout)
    {
        return runUntil(
            [&]
            {
                if (auto* panel = findOnDesktop<PreferencePanel>(); panel != nullptr && panel->isOnDesktop())
                    offerTheFocus(tavrin::test::nativeWindowOf(*panel));
                return done();
            },
            timeout);
    }

    // The host destroys its window, the editor's with it, and the editor paints: the image goes to a
    // window that is gone. `lastPainted`: the paint's last request, not answered yet.
    void paintAfterTheHostsWindowWent()
    {
        auto& window = goneWindow;
        paintCount.setInterceptsMouseClicks(false, false);
        window.emplace(display, juce::Rectangle<int>(100, 100, 474, 453));
        openEditorIn(*window);
        wrapper.addAndMakeVisible(paintCount);
        paintCount.setBounds(wrapper.getLocalBounds());
        // Its first image made, as the window is shown.
        ASSERT_TRUE(runUntil([&] { return viewable(tavrin::test::nativeWindowOf(wrapper)) && paintCount.paints > 0; }));
        ASSERT_TRUE(runUntilIdle());

        auto* peer = wrapper.getPeer();
        ASSERT_NE(peer, nullptr);
        window.reset();
        // Whatever the server says of it meanwhile heard first.
        ASSERT_TRUE(runUntilIdle());
        const auto firstPainted = tavrin::test::jucesNextRequest();
        wrapper.repaint();
        peer->performAnyPendingRepaintsNow();
        lastPainted = tavrin::test::jucesNextRequest() - 1;
        ASSERT_GE(lastPainted, firstPainted) << "nothing was painted";
        ASSERT_FALSE(tavrin::test::jucesRequestAnswered(lastPainted)) << "the paint was answered at once";
    }

    struct PaintCount : juce::Component
    {
        int paints = 0;
        void paint(juce::Graphics&) override { ++paints; }
    } paintCount;

    // The editor closed after its window went.
    void closeTheEditorWithoutItsWindow()
    {
        std::mt19937 random(1);
        closeEditor(goneWindow, random, Removal::afterTheWindowWent);
    }

    std::optional<FramedHostWindow> goneWindow;
    unsigned long lastPainted = 0;

    bool preferencesViewable()
    {
        auto* panel = findOnDesktop<PreferencePanel>();
        return panel != nullptr && panel->isOnDesktop() && viewable(tavrin::test::nativeWindowOf(*panel));
    }
};

using EditorBeforeAnyWindowManagerTest = EndingHost<PluginOnABareDisplay>;

int fromEnvironment(const char* name, int otherwise)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : otherwise;
}

TEST_P(EditorInAnEndingHostTest, NeverEndsWhileThePanelsShowAndTheHostOrTheWindowManagerTakesTheirWindowsAway)
{
    windowManager.emplace();
    ASSERT_TRUE(runUntil([&] { return windowManager->runs(); })) << "openbox did not start";

    const auto seed = static_cast<unsigned>(fromEnvironment("MELVORA_ENDING_HOST_SEED", 1));
    const int rounds = fromEnvironment("MELVORA_ENDING_HOST_ROUNDS", 24);
    std::mt19937 random(seed);
    enum Step
    {
        close,
        hide,
        replaceWindowManager,
        killAndStartWindowManager,
        steps
    };

    for (int round = 0; round < rounds; ++round)
    {
        const auto step = static_cast<Step>(round % steps);
        const bool list = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ", step " << step
                                        << (list ? ", the preset list" : ", the preferences"));

        std::optional<FramedHostWindow> window(std::in_place, display, juce::Rectangle<int>(100, 100, 474, 453));
        ASSERT_TRUE(windowManagerFrames(*window));
        openEditorIn(*window);
        ASSERT_TRUE(runUntil([&] { return viewable(tavrin::test::nativeWindowOf(wrapper)); }));
        ASSERT_TRUE(list ? openPresetList() : openPreferences());
        runForAWhile(random);

        if (step == hide)
        {
            // Withdrawn: the window manager lets it go and destroys its frame.
            window->setMapped(false);
            runForAWhile(random);
            window->setMapped(true);
            ASSERT_TRUE(windowManagerFrames(*window));
        }
        else if (step == replaceWindowManager || step == killAndStartWindowManager)
        {
            if (step == replaceWindowManager)
                windowManager->replace();
            else
                windowManager->killAndStart();
            ASSERT_TRUE(runUntil([&] { return windowManager->runs(); })) << "openbox did not come back";
            ASSERT_TRUE(windowManagerFrames(*window));
        }
        runForAWhile(random);

        closeEditor(window, random);
        EXPECT_EQ(findOnDesktop<PreferencePanel>(), nullptr);
        EXPECT_EQ(findOnDesktop<tavrin::EditablePopupMenu>(), nullptr);
    }
}

// The host destroys its window, and the editor's with it, before it removes the view, with nothing, the
// preferences or the preset list showing.
TEST_P(EditorInAnEndingHostTest, NeverEndsWhenTheHostDestroysItsWindowBeforeRemovingTheView)
{
    windowManager.emplace();
    ASSERT_TRUE(runUntil([&] { return windowManager->runs(); })) << "openbox did not start";

    const auto seed = static_cast<unsigned>(fromEnvironment("MELVORA_ENDING_HOST_SEED", 1));
    const int rounds = fromEnvironment("MELVORA_ENDING_HOST_ROUNDS", 24) / 4;
    std::mt19937 random(seed);
    enum Showing
    {
        nothing,
        preferences,
        presetList,
        showings
    };

    for (int round = 0; round < rounds; ++round)
    {
        const auto showing = static_cast<Showing>(round % showings);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ", showing " << showing);

        std::optional<FramedHostWindow> window(std::in_place, display, juce::Rectangle<int>(100, 100, 474, 453));
        ASSERT_TRUE(windowManagerFrames(*window));
        openEditorIn(*window);
        ASSERT_TRUE(runUntil([&] { return viewable(tavrin::test::nativeWindowOf(wrapper)); }));
        if (showing != nothing)
        {
            ASSERT_TRUE(showing == presetList ? openPresetList() : openPreferences());
        }
        runForAWhile(random);

        closeEditor(window, random, Removal::afterTheWindowWent);
        EXPECT_EQ(findOnDesktop<PreferencePanel>(), nullptr);
        EXPECT_EQ(findOnDesktop<tavrin::EditablePopupMenu>(), nullptr);
    }
}

// Another client asks for the text that the plug-in put on the clipboard, to be stored in a property of
// a window of its own that it destroys at once (a client that ends or gives up): the plug-in answers a
// window that is gone, whatever the client asked for.
TEST_P(EditorInAnEndingHostTest, NeverEndsWhenAClientThatAskedForTheClipboardIsGoneBeforeTheAnswer)
{
    // Read back as the information panel does after its copy, which sends JUCE's requests on.
    juce::SystemClipboard::copyTextToClipboard("Melvora");
    ASSERT_EQ(juce::SystemClipboard::getTextFromClipboard(), "Melvora");
    const auto clipboard = XInternAtom(display, "CLIPBOARD", False);
    const auto property = XInternAtom(display, "MELVORA_PASTE", False);
    ASSERT_TRUE(runUntil([&] { return XGetSelectionOwner(display, clipboard) != None; }));

    const auto ask = [&](::Window requestor, const char* target)
    {
        XConvertSelection(display, clipboard, XInternAtom(display, target, False), property, requestor, CurrentTime);
        XSync(display, False);
    };
    // The text asked for by a window that stays, and answered.
    const auto answered = [&]
    {
        const auto requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        ask(requestor, "UTF8_STRING");
        XEvent answer{};
        const bool came =
            runUntil([&] { return XCheckTypedWindowEvent(display, requestor, SelectionNotify, &answer) != 0; });
        XDestroyWindow(display, requestor);
        XSync(display, False);
        return came && answer.xselection.property == property;
    };

    // The text, the forms it comes in, and a form that the plug-in does not give.
    for (const char* target : {"UTF8_STRING", "STRING", "TARGETS", "image/png"})
    {
        SCOPED_TRACE(target);
        const auto requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        ask(requestor, target);
        XDestroyWindow(display, requestor);
        XSync(display, False);
        // Requests are answered in turn, and an answer's errors reach the plug-in before the next
        // request does: hence one more request after the last row.
        ASSERT_TRUE(answered());
    }
    ASSERT_TRUE(answered());
}

// The host destroys its window, the editor's with it, and the editor paints: the image goes to a window
// that is gone, and its error comes after the paint is done, with nobody waiting for it. Meanwhile the
// host sets its handler again (as a toolkit may); then JUCE reads its connection, as when its socket
// turns readable, with nothing else in between: the error never reaches the host.
TEST_P(EditorInAnEndingHostTest, NeverEndsWhenTheHostSetsItsHandlerAgainBeforeAnErrorOfAPaintComes)
{
    paintAfterTheHostsWindowWent();
    if (HasFatalFailure())
        return;

    XSetErrorHandler(hostHandler);
    const auto deadline = std::chrono::steady_clock::now() + tavrin::test::messageTimeout;
    while (!tavrin::test::jucesRequestAnswered(lastPainted) && std::chrono::steady_clock::now() < deadline)
    {
        tavrin::test::readJucesConnection();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(tavrin::test::jucesRequestAnswered(lastPainted)) << "the paint was never answered";

    closeTheEditorWithoutItsWindow();
}

// Errors a host's handler that only counts got, by connection.
int hostsErrorsCounted = 0, pluginsErrorsCounted = 0;
int countTheError(::Display* display, XErrorEvent*)
{
    ++(display == hostConnection ? hostsErrorsCounted : pluginsErrorsCounted);
    return 0;
}

// The same with a host that counts its errors, and with the paint's error taken in by a request of the
// plug-in's own that waits for its answer (the pointer's place) before JUCE reads its connection: it
// reaches no handler of the host's either, and the host's own error reaches its handler once.
TEST_P(EditorInAnEndingHostTest, AHostSettingItsHandlerAgainWhileTheEditorPaintsGetsItsOwnErrorsOnly)
{
    paintAfterTheHostsWindowWent();
    if (HasFatalFailure())
        return;

    hostsErrorsCounted = pluginsErrorsCounted = 0;
    hostHandler = countTheError;
    XSetErrorHandler(hostHandler);
    juce::Desktop::getMousePosition();
    ASSERT_TRUE(tavrin::test::jucesRequestAnswered(lastPainted)) << "the pointer's place was not asked";
    XMapWindow(display, 0x7FFFFFF0); // a window that no client holds
    XSync(display, False);

    EXPECT_EQ(pluginsErrorsCounted, 0);
    EXPECT_EQ(hostsErrorsCounted, 1);
    closeTheEditorWithoutItsWindow();
}

// The host minimises its window with the preferences showing while the window manager restarts, in
// either order. A window manager offers a window the focus as it takes it on and as it hands the focus
// around (openbox does, and the panel takes offers): here the panel is offered the focus all the
// while, so that offers meet it as it stops being viewable, minimised with its editor or let go by the
// window manager that ends.
TEST_P(EditorInAnEndingHostTest,
       NeverEndsWhenTheHostMinimisesItsWindowWithThePreferencesOpenWhileTheWindowManagerRestarts)
{
    windowManager.emplace();
    ASSERT_TRUE(runUntil([&] { return windowManager->runs(); })) << "openbox did not start";

    const auto seed = static_cast<unsigned>(fromEnvironment("MELVORA_ENDING_HOST_SEED", 1));
    const int rounds = fromEnvironment("MELVORA_ENDING_HOST_ROUNDS", 24);
    std::mt19937 random(seed);
    const auto aWhile = [&]
    {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 200)(random));
        runOfferingThePanelTheFocus([&] { return std::chrono::steady_clock::now() >= until; });
    };

    std::optional<FramedHostWindow> window(std::in_place, display, juce::Rectangle<int>(100, 100, 474, 453));
    ASSERT_TRUE(windowManagerFrames(*window));
    openEditorIn(*window);
    ASSERT_TRUE(runUntil([&] { return viewable(tavrin::test::nativeWindowOf(wrapper)); }));

    const auto minimise = [&]
    {
        XIconifyWindow(display, window->id(), DefaultScreen(display));
        XSync(display, False);
    };

    for (int round = 0; round < rounds; ++round)
    {
        const bool minimiseFirst = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round
                                        << (minimiseFirst ? ", minimised first" : ", restarted first"));

        // A window manager that ended while no other carried the panel closed it; one that takes the
        // windows on again may still be restoring it.
        if (findOnDesktop<PreferencePanel>() == nullptr)
        {
            ASSERT_TRUE(openPreferences());
        }
        runOfferingThePanelTheFocus([&] { return preferencesViewable(); }, std::chrono::seconds(2));
        aWhile();

        if (minimiseFirst)
            minimise();
        aWhile();
        windowManager->replace();
        aWhile();
        if (!minimiseFirst)
            minimise();
        ASSERT_TRUE(runOfferingThePanelTheFocus([&] { return windowManager->runs(); })) << "openbox did not come back";
        ASSERT_TRUE(windowManagerFrames(*window));
        aWhile();

        window->restore();
        ASSERT_TRUE(runOfferingThePanelTheFocus([&] { return viewable(window->id()); }));
    }

    closeEditor(window, random);
    EXPECT_EQ(findOnDesktop<PreferencePanel>(), nullptr);
}

// The plug-in's connection was opened before any window manager had run on the display (a session
// whose host starts before its window manager); one starts while the editor shows, and the host opens
// the editor again under it. JUCE names the window managers' protocols on each window it makes.
TEST_P(EditorBeforeAnyWindowManagerTest, NeverEndsAsItsViewsAttachBeforeAndAfterTheWindowManagerStarts)
{
    if (XInternAtom(display, "WM_PROTOCOLS", True) != None)
    {
        GTEST_SKIP() << "a window manager has run on this display: run the suite in a process of its own, as the "
                        "test command does";
    }
    std::mt19937 random(1);
    const juce::Rectangle<int> bounds(100, 100, 474, 453);

    std::optional<FramedHostWindow> window(std::in_place, display, bounds);
    openEditorIn(*window);
    ASSERT_TRUE(runUntil([&] { return viewable(tavrin::test::nativeWindowOf(wrapper)); }));

    windowManager.emplace();
    ASSERT_TRUE(runUntil([&] { return windowManager->runs(); })) << "openbox did not start";
    closeEditor(window, random);

    window.emplace(display, bounds);
    ASSERT_TRUE(windowManagerFrames(*window));
    openEditorIn(*window);
    ASSERT_TRUE(runUntil([&] { return viewable(tavrin::test::nativeWindowOf(wrapper)); }));
    closeEditor(window, random);
}

INSTANTIATE_TEST_SUITE_P(HandlerThatAborts, EditorInAnEndingHostTest, testing::Values(HostHandler::endsLikeAToolkit));
INSTANTIATE_TEST_SUITE_P(XlibDefaultHandler, EditorInAnEndingHostTest, testing::Values(HostHandler::xlibDefault));
INSTANTIATE_TEST_SUITE_P(HandlerThatAborts, EditorBeforeAnyWindowManagerTest,
                         testing::Values(HostHandler::endsLikeAToolkit));
INSTANTIATE_TEST_SUITE_P(XlibDefaultHandler, EditorBeforeAnyWindowManagerTest,
                         testing::Values(HostHandler::xlibDefault));

} // namespace
