// The GUI base as a host drives it: attach with and without a host, the three view hooks around view
// containers set, replaced and removed, and the parameters told once for every new container.

#include "hosts/aax/effect/AAX_CEffectGUI.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/text/AAX_CString.h"
#include "tests/hosts/aax/effect/FakeEffectHost.h"
#include "tests/hosts/aax/effect/TestEffect.h"
#include "tests/support/aax-host/InstanceHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace melvora::test
{
namespace
{
using aax_test_host::MakeHostObject;
using aax_test_host::TestGuiHost;
using aax_test_host::TestInstanceHost;
using aax_test_host::TestView;

// Records its hooks with the container kind each one sees.
class RecordingGui final : public AAX_CEffectGUI
{
public:
    // Logged once per successful AttachHost and before any container is set: the first attach, the
    // reattach and each attach in the refresh cases all show "build" first.
    void BuildView() override { log.push_back("build"); }
    // The kind is read through ViewContainerKind() when the hook runs, so the log shows which
    // container the base class holds at that moment; TestView(3, ...) gives 3.
    void AttachView() override { log.push_back("attach " + std::to_string(ViewContainerKind())); }
    // Reads the kind the same way; after the container is removed it reads 0, which is why the
    // second SetViewContainer(nullptr) logs "detach 0".
    void DetachView() override { log.push_back("detach " + std::to_string(ViewContainerKind())); }
    // Answers 0 for every identifier, so a failing refresh never stops the base class's loop; the
    // tests show these entries only after an "attach".
    AcfResult ParameterRefreshed(const char* identifier) override
    {
        log.push_back(std::string("refresh ") + identifier);
        return 0;
    }

    // Hands back everything logged since the previous call, so each check sees only the hooks from
    // the steps just taken.
    std::vector<std::string> taken()
    {
        auto result = std::move(log);
        // A moved-from vector is valid but its contents are unspecified, so it is cleared before
        // logging resumes.
        log.clear();
        return result;
    }

private:
    // Hook entries in call order.
    std::vector<std::string> log;
};

using HeldGui = HeldObject<RecordingGui, AAX_IACFEffectGUI, aax_effect_id::effectGui>;

// References held on a component object, found without changing them.
std::uint32_t referencesOf(IACFUnknown* object)
{
    // AddRef raises the count by one and Release takes it back down and returns the new count, so
    // the value returned equals the count before the call.
    object->AddRef();
    return object->Release();
}

// Builds entries in the same "refresh <id>" form and the same order as ParameterRefreshed logs
// them.
std::vector<std::string> refreshesOf(std::initializer_list<const char*> identifiers)
{
    std::vector<std::string> result;
    for (const char* identifier : identifiers)
        result.push_back(std::string("refresh ") + identifier);
    return result;
}

// With no host unknown, the base refuses the attach before BuildView runs, and all three accessors
// stay null.
TEST(EffectGui, WithoutAHostUnknownAttachFailsAndBuildsNothing)
{
    HeldGui gui;
    EXPECT_EQ(gui.host()->AttachHost(nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_TRUE(gui->taken().empty());
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(gui->Transport(), nullptr);
    EXPECT_EQ(gui->EffectParameters(), nullptr);
}

// Covers one full life: attach, then container set, replaced, removed, and removed again; then
// detach with a container, detach without one, and a reattach.
TEST(EffectGui, HooksFollowTheHostsContainersAndEachContainerRefreshesEveryParameterOnce)
{
    FakeEffectHost effectHost;
    HeldEffect effect;
    // Done before the attach, as in the parameters fixtures, so the fake host has the effect from
    // its first call.
    effectHost.committer = effect.host();
    ASSERT_EQ(effect.host()->AttachHost(effectHost.unknown()), 0);
    auto instance = MakeHostObject<TestInstanceHost>();
    auto guiHost = MakeHostObject<TestGuiHost>(*instance, effect.host());
    // The baseline is taken after the GUI host already holds the effect. Later comparisons then
    // measure only the reference the GUI takes through its host.
    const auto effectReferences = referencesOf(effect.host());
    // The order the test effect lists its parameters: its three controls, then the master bypass
    // last.
    const auto allRefreshes = refreshesOf({"Gain", "Mix", "Tone", AAX_CEffectParameters::masterBypassIdentifier});

    HeldGui gui;
    // Attach alone runs only BuildView. AttachView waits for a view container.
    ASSERT_EQ(gui.host()->AttachHost(guiHost.Get()), 0);
    EXPECT_EQ(gui->taken(), std::vector<std::string>{"build"});
    EXPECT_EQ(gui->EffectParameters(), effect.host());
    EXPECT_NE(gui->Controller(), nullptr);
    EXPECT_NE(gui->Transport(), nullptr);
    // While attached, the GUI holds exactly one more reference on the effect parameters. Detach
    // gives it back.
    EXPECT_EQ(referencesOf(effect.host()), effectReferences + 1);

    // The first argument is the kind that ViewContainerKind() later reports: 3 and 5 here.
    auto first = MakeHostObject<TestView>(3, nullptr);
    auto second = MakeHostObject<TestView>(5, nullptr);
    // A new container gives one attach hook, then each of the four parameters refreshed once, in
    // index order.
    ASSERT_EQ(gui.host()->SetViewContainer(first.Get()), 0);
    auto expected = std::vector<std::string>{"attach 3"};
    expected.insert(expected.end(), allRefreshes.begin(), allRefreshes.end());
    EXPECT_EQ(gui->taken(), expected);

    // A replacement: the first container's wrapper goes without a detach hook.
    ASSERT_EQ(gui.host()->SetViewContainer(second.Get()), 0);
    // The refresh list is unchanged and only the kind differs. No "detach 3" comes before it.
    expected[0] = "attach 5";
    EXPECT_EQ(gui->taken(), expected);
    // One reference is left, the test's own, so the GUI kept nothing on the replaced container.
    EXPECT_EQ(first->References(), 1);

    // Removal runs only the detach hook. No refreshes follow.
    ASSERT_EQ(gui.host()->SetViewContainer(nullptr), 0);
    EXPECT_EQ(gui->taken(), std::vector<std::string>{"detach 5"});
    EXPECT_EQ(second->References(), 1);
    // Clearing when nothing is set still answers 0 and still calls DetachView, which then sees
    // kind 0.
    ASSERT_EQ(gui.host()->SetViewContainer(nullptr), 0);
    EXPECT_EQ(gui->taken(), std::vector<std::string>{"detach 0"})
        << "detaching without a container still tells the subclass";

    // Detach with a container set takes the view down while the container is still there.
    ASSERT_EQ(gui.host()->SetViewContainer(first.Get()), 0);
    // Discards the attach and refresh entries, so the next check sees only what DetachHost logs.
    gui->taken();
    // DetachHost calls DetachView while the container is still held; the hook reads kind 3, not 0.
    // Only then are the container, the GUI host and the effect reference dropped.
    ASSERT_EQ(gui.host()->DetachHost(), 0);
    EXPECT_EQ(gui->taken(), std::vector<std::string>{"detach 3"});
    EXPECT_EQ(first->References(), 1);
    EXPECT_EQ(guiHost->References(), 1);
    EXPECT_EQ(referencesOf(effect.host()), effectReferences);
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(gui->Transport(), nullptr);
    EXPECT_EQ(gui->EffectParameters(), nullptr);

    // Detached without a container: no hook at all. The object may then be attached again.
    ASSERT_EQ(gui.host()->DetachHost(), 0);
    EXPECT_TRUE(gui->taken().empty());
    // The same object reattaches to the same host and builds again.
    ASSERT_EQ(gui.host()->AttachHost(guiHost.Get()), 0);
    EXPECT_EQ(gui->taken(), std::vector<std::string>{"build"});
    ASSERT_EQ(gui.host()->DetachHost(), 0);
    EXPECT_EQ(guiHost->References(), 1);
    // Done after the GUI's last detach, mirroring the fixtures' TearDown.
    effect.host()->DetachHost();
}

// An effect that lists `count` identifiers p0, p1, ..., failing the count or single indices.
class ListedEffect final : public AAX_CEffectParameters
{
public:
    // Returned by CountParameters regardless of the count it writes.
    AcfResult countResult = 0;
    std::int32_t count = 0;
    // Indices whose identifier lookup fails.
    std::set<std::int32_t> failing;

    // The count is written even when a failure result is returned. The last refresh case shows the
    // GUI then uses none of it.
    AcfResult CountParameters(std::int32_t* out) const override
    {
        *out = count;
        return countResult;
    }
    // Identifiers are "p" plus the index, e.g. index 2 gives "p2".
    AcfResult IdentifierAtIndex(std::int32_t index, AAX_IString* identifier) const override
    {
        if (failing.count(index) != 0)
            return AAX_ERROR_INVALID_PARAMETER_ID;
        identifier->Set(("p" + std::to_string(index)).c_str());
        return 0;
    }
};

TEST(EffectGui, ARefreshTellsEachIdentifierTheEffectAnswersInIndexOrder)
{
    // Case {0, 4, {0, 2}} traces as: indices 0 to 3 are asked; 0 and 2 fail, so only p1 and p3 are
    // refreshed. A failing index is skipped and the loop goes on. A failing count gives no
    // refreshes at all, even though it writes 3.
    const struct
    {
        AcfResult countResult;
        std::int32_t count;
        std::set<std::int32_t> failing;
        std::vector<std::string> refreshed;
    } cases[] = {
        {0, 0, {}, {}},
        {0, 3, {}, refreshesOf({"p0", "p1", "p2"})},
        {0, 4, {0, 2}, refreshesOf({"p1", "p3"})},
        {AAX_ERROR_INVALID_PARAMETER_ID, 3, {}, {}}, // a failed count ends the refresh
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", result " << c.countResult << ", failing "
                                        << c.failing.size());
        // Reached only through the interface pointer from QueryInterface. The Release at the end
        // of each iteration drops that reference.
        auto* effect = new ListedEffect;
        void* answer = nullptr;
        ASSERT_EQ(effect->QueryInterface(aax_effect_id::effectParameters, &answer), 0);
        auto* parameters = static_cast<AAX_IACFEffectParameters*>(answer);
        // Set before the GUI attaches, so the refresh triggered by SetViewContainer reads these
        // values.
        effect->countResult = c.countResult;
        effect->count = c.count;
        effect->failing = c.failing;

        auto instance = MakeHostObject<TestInstanceHost>();
        auto guiHost = MakeHostObject<TestGuiHost>(*instance, parameters);
        auto view = MakeHostObject<TestView>(3, nullptr);
        HeldGui gui;
        ASSERT_EQ(gui.host()->AttachHost(guiHost.Get()), 0);
        ASSERT_EQ(gui.host()->SetViewContainer(view.Get()), 0);
        auto expected = std::vector<std::string>{"build", "attach 3"};
        expected.insert(expected.end(), c.refreshed.begin(), c.refreshed.end());
        EXPECT_EQ(gui->taken(), expected);
        // Detaching first lets the GUI drop its reference before the test releases its own.
        gui.host()->DetachHost();
        parameters->Release();
    }
}

// A GUI host given no effect parameters: attach still succeeds and the view hooks still run. Only
// the refreshes are absent, and detach still gives the container back.
TEST(EffectGui, AHostThatRefusesTheEffectParametersLeavesAWorkingGuiWithoutRefreshes)
{
    auto instance = MakeHostObject<TestInstanceHost>();
    auto guiHost = MakeHostObject<TestGuiHost>(*instance, nullptr);
    auto view = MakeHostObject<TestView>(3, nullptr);
    HeldGui gui;
    ASSERT_EQ(gui.host()->AttachHost(guiHost.Get()), 0);
    EXPECT_EQ(gui->EffectParameters(), nullptr);
    ASSERT_EQ(gui.host()->SetViewContainer(view.Get()), 0);
    EXPECT_EQ(gui->taken(), (std::vector<std::string>{"build", "attach 3"}));
    ASSERT_EQ(gui.host()->DetachHost(), 0);
    EXPECT_EQ(gui->taken(), std::vector<std::string>{"detach 3"});
    EXPECT_EQ(view->References(), 1);
}
} // namespace
} // namespace melvora::test
