// The built module in a small VST3 host that counts every X error its own handler gets, and that saves,
// restores, chains and unloads around the plug-in as hosts do: Xlib's error handler is one for the
// process, so once a call into the plug-in returns it must be the host's, nothing of the plug-in's
// may be left behind when the module goes, and the plug-in's errors are no business of the host's.
// The host runs the plug-in's event loop (the VST3 run loop on Linux), so every call into the plug-in
// is the host's and is over when the host looks.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>

namespace
{
using namespace Steinberg;

// What the host's own handlers got, by connection.
struct ErrorCounts
{
    int hosts = 0;   // of the host's connection
    int plugins = 0; // of any other: the plug-in's
};
::Display* hostsDisplay = nullptr;
ErrorCounts firstHandlerGot, chainingHandlerGot;
XErrorHandler chainedTo = nullptr;

void count(ErrorCounts& counts, ::Display* display)
{
    ++(display == hostsDisplay ? counts.hosts : counts.plugins);
}

int hostsHandler(::Display* display, XErrorEvent*)
{
    count(firstHandlerGot, display);
    return 0;
}

// Counts, then hands the error to the handler it replaced, as a toolkit's or a library's may.
int chainingHandler(::Display* display, XErrorEvent* error)
{
    count(chainingHandlerGot, display);
    return chainedTo != nullptr ? chainedTo(display, error) : 0;
}

// The handler in place, left in place.
XErrorHandler handlerInPlace()
{
    const auto current = XSetErrorHandler(nullptr);
    XSetErrorHandler(current);
    return current;
}

// A VST3 host's frame for the editor, with the run loop through which the plug-in has its file
// descriptors watched: the host calls the plug-in when one is readable.
class HostFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid))
            *object = static_cast<IPlugFrame*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid))
            *object = static_cast<Linux::IRunLoop*>(this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    // Lives as long as the host.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override { return view->onSize(newSize); }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        watched.emplace_back(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        std::erase_if(watched, [&](const auto& entry) { return entry.first == handler; });
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override { return kNotImplemented; }

    // Calls the plug-in for each of its descriptors that turns readable within `waitMs`; whether one did.
    bool dispatch(int waitMs)
    {
        std::vector<pollfd> descriptors;
        for (const auto& entry : watched)
            descriptors.push_back({entry.second, POLLIN, 0});
        if (::poll(descriptors.data(), descriptors.size(), waitMs) <= 0)
            return false;
        const auto handlers = watched;
        for (size_t i = 0; i < descriptors.size(); ++i)
            if ((descriptors[i].revents & POLLIN) != 0)
                handlers[i].first->onFDIsSet(descriptors[i].fd);
        return true;
    }

private:
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> watched;
};

template <typename Interface>
Interface* interfaceOf(FUnknown* object, const TUID iid)
{
    void* found = nullptr;
    return object != nullptr && object->queryInterface(iid, &found) == kResultOk ? static_cast<Interface*>(found)
                                                                                 : nullptr;
}

class EditorInAnUnloadingHostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        hostsDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(hostsDisplay, nullptr) << "these tests need a display";
        firstHandlerGot = chainingHandlerGot = {};
        chainedTo = nullptr;
        XSetErrorHandler(hostsHandler);

        window = XCreateSimpleWindow(hostsDisplay, DefaultRootWindow(hostsDisplay), 100, 100, 474, 453, 0, 0, 0);
        XMapWindow(hostsDisplay, window);
        XSync(hostsDisplay, False);

        module = ::dlopen(MELVORA_VST3_BUNDLE "/Contents/x86_64-linux/Melvora.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        const auto entry = reinterpret_cast<bool (*)(void*)>(::dlsym(module, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(::dlsym(module, "GetPluginFactory"));
        ASSERT_TRUE(entry != nullptr && getFactory != nullptr);
        ASSERT_TRUE(entry(module));
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
        openEditor();
    }

    void TearDown() override
    {
        if (module != nullptr)
            unload();
        XSetErrorHandler(hostsHandler);
        if (hostsDisplay != nullptr)
        {
            XDestroyWindow(hostsDisplay, window);
            XCloseDisplay(hostsDisplay);
        }
        hostsDisplay = nullptr;
    }

    void openEditor()
    {
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info{};
            if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
                factory->createInstance(info.cid, Vst::IComponent_iid, reinterpret_cast<void**>(&component));
        }
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        TUID controllerId{};
        ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
        ASSERT_EQ(
            factory->createInstance(controllerId, Vst::IEditController_iid, reinterpret_cast<void**>(&controller)),
            kResultOk);
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        componentPoint = interfaceOf<Vst::IConnectionPoint>(component, Vst::IConnectionPoint_iid);
        controllerPoint = interfaceOf<Vst::IConnectionPoint>(controller, Vst::IConnectionPoint_iid);
        ASSERT_TRUE(componentPoint != nullptr && controllerPoint != nullptr);
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);

        view = controller->createView(Vst::ViewType::kEditor);
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID), kResultOk);
    }

    // As a VST3 host closes the editor and lets the plug-in go: removed(), then the releases.
    void tearPluginDown()
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
            view = nullptr;
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        for (auto** point : {&componentPoint, &controllerPoint})
            if (*point != nullptr)
                std::exchange(*point, nullptr)->release();
        if (controller != nullptr)
        {
            controller->terminate();
            std::exchange(controller, nullptr)->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            std::exchange(component, nullptr)->release();
        }
        if (factory != nullptr)
            std::exchange(factory, nullptr)->release();
    }

    // As a host does after a scan: ModuleExit, then the module is closed.
    void unload()
    {
        tearPluginDown();
        if (const auto exit = reinterpret_cast<bool (*)()>(::dlsym(module, "ModuleExit")))
            exit();
        ::dlclose(std::exchange(module, nullptr));
    }

    // One failing request of the host's own, on its connection, answered before this returns.
    void makeAnErrorOfItsOwn()
    {
        XMapWindow(hostsDisplay, 0x7FFFFFF0); // a window that no client holds
        XSync(hostsDisplay, False);
        ++errorsMade;
    }

    // The editor shown and painted again and again: the host uncovers the whole of it each round, runs
    // the plug-in's loop for a few calls (its timers keep it from ever running dry), and makes an error
    // of its own. Counts the calls after which the handler in place was not `hostsOwn`.
    int paintRounds(int rounds, XErrorHandler hostsOwn)
    {
        int otherHandlerInPlace = 0;
        for (int round = 0; round < rounds; ++round)
        {
            XClearArea(hostsDisplay, window, 0, 0, 0, 0, True);
            for (::Window child : childrenOfTheHostsWindow())
                XClearArea(hostsDisplay, child, 0, 0, 0, 0, True);
            XSync(hostsDisplay, False);
            for (int calls = 0; calls < 12 && frame.dispatch(100); ++calls)
                if (handlerInPlace() != hostsOwn)
                    ++otherHandlerInPlace;
            makeAnErrorOfItsOwn();
        }
        return otherHandlerInPlace;
    }

    std::vector<::Window> childrenOfTheHostsWindow() const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<::Window> found;
        if (XQueryTree(hostsDisplay, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            found.assign(children, children + count);
            XFree(children);
        }
        return found;
    }

    ::Window window = 0;
    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    HostFrame frame;
    int errorsMade = 0;
};

constexpr int paintingRounds = 8;

// As GTK's error traps do at every push and pop: the host's handler saved and put back around the
// plug-in's teardown; then the module is unloaded, and the host makes one more error.
TEST_F(EditorInAnUnloadingHostTest, SavesAndRestoresItsHandlerAroundTheTeardownThenUnloads)
{
    EXPECT_EQ(paintRounds(paintingRounds, hostsHandler), 0) << "the plug-in's handler stayed after a call returned";
    ASSERT_FALSE(childrenOfTheHostsWindow().empty()) << "the editor never showed";

    const auto saved = XSetErrorHandler(hostsHandler);
    tearPluginDown();
    XSetErrorHandler(saved);
    unload();

    // Checked before the error: a handler of the unloaded module's would end the host.
    EXPECT_EQ(XSetErrorHandler(hostsHandler), hostsHandler);
    makeAnErrorOfItsOwn();
    EXPECT_EQ(firstHandlerGot.hosts, errorsMade);
    EXPECT_EQ(firstHandlerGot.plugins, 0);
}

// The host sets a handler that hands every error on to the one it replaced, while the editor paints.
TEST_F(EditorInAnUnloadingHostTest, SetsAChainingHandlerWhileTheEditorPaintsThenUnloads)
{
    paintRounds(paintingRounds / 2, hostsHandler);
    chainedTo = XSetErrorHandler(chainingHandler);
    ASSERT_EQ(chainedTo, hostsHandler) << "the chaining handler would hand errors to the plug-in's";
    EXPECT_EQ(paintRounds(paintingRounds / 2, chainingHandler), 0)
        << "the plug-in's handler stayed after a call returned";
    const int madeWhileChained = errorsMade - paintingRounds / 2;

    unload();

    EXPECT_EQ(XSetErrorHandler(chainingHandler), chainingHandler);
    makeAnErrorOfItsOwn();
    EXPECT_EQ(chainingHandlerGot.hosts, madeWhileChained + 1);
    EXPECT_EQ(firstHandlerGot.hosts, errorsMade);
    EXPECT_EQ(chainingHandlerGot.plugins + firstHandlerGot.plugins, 0);
}

} // namespace
