/*
 * Checks that the preference and information panel commands report their command info, open their
 * panels over an editor or on the display without one, and leave nothing behind once closed or
 * once the editor goes first. The fixture puts a desktop editor on screen with a button inside a
 * base peer, and it points the mouse source over that button. It tears down by deleting the
 * editor, delivering pending messages and restoring the real mouse source. Tests invoke each
 * command either through a CommandTarget or directly, passing invocation info that names the
 * originating component, then wait on the message loop with runUntil for panels to go.
 */
#include "plugin/editor/commands/ShowInfoPanelCommand.h"
#include "plugin/editor/commands/ShowPreferencePanelCommand.h"

#include "framework/binding/CommandTarget.h"
#include "framework/ui/AppLogoLookAndFeel.h"
#include "framework/ui/BasePeer.h"
#include "framework/ui/InformationsPanel.h"
#include "framework/ui/RunVariables.h"
#include "plugin/editor/PreferencePanel.h"
#include "plugin/processor/StateModel.h"
#include "tests/framework/ui/DesktopFixture.h"

#include <optional>

// The two panel commands as the editor's buttons invoke them: from a component inside an editor, and
// without one. Panels left behind by a closed editor, or callbacks into it, show as leaks and reads of
// freed memory under AddressSanitizer.

namespace
{
using tavrin::melvora::ShowInfoPanelCommand;
using tavrin::melvora::ShowPreferencePanelCommand;

// A processor that does nothing, there only so an AudioProcessorEditor can be built on it; it
// reports no editor and a single program.
struct SilentProcessor final : juce::AudioProcessor
{
    const juce::String getName() const override { return "Silent"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

// An editor on the desktop shaped like the effect's: a base peer covering it, a button inside that.
struct TestEditor final : juce::AudioProcessorEditor
{
    // The constructor adds the editor to the desktop, so each test starts with a window on screen;
    // the base peer covers the whole 474 by 453 editor and holds the button near its lower right
    // corner.
    explicit TestEditor(juce::AudioProcessor& processor) : juce::AudioProcessorEditor(processor)
    {
        setLookAndFeel(&look);
        peer.setBounds(0, 0, 474, 453);
        addAndMakeVisible(peer);
        button.setBounds(400, 420, 20, 20);
        peer.addAndMakeVisible(button);
        setBounds(100, 100, 474, 453);
        addToDesktop(0);
        setVisible(true);
    }
    // The look and feel is cleared here, before the members are destroyed, the look member among
    // them.
    ~TestEditor() override { setLookAndFeel(nullptr); }

    tavrin::tvrLookAndFeel look;
    tavrin::BasePeer peer;
    juce::TextButton button;
};

// Handed to the information command; a test later checks that the panel's look reports these same
// values back.
const tavrin::ProductInformation product{"Melvora", "1.3.0+2007167", "https://products.example/Melvora",
                                         "/nonexistent/Melvora Manual.pdf",
                                         "https://products.example/wp-content/downloads/Melvora/Melvora_manual.pdf"};

class PanelCommandsTest : public tavrin::test::DesktopFixture
{
protected:
    // 510,530 is the editor's origin 100,100 plus the button's 400,420 plus half its 20 by 20
    // size, so the position lands on the button's centre.
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // Over the editor's button, as after a click on it.
        tavrin::mousePositionSource = [] { return juce::Point<int>(510, 530); };
        editor = std::make_unique<TestEditor>(processor);
    }
    // The editor is deleted first and pending messages are delivered after, so deferred deletions
    // and callbacks run while the fixture still exists; only then does the mouse source go back to
    // the desktop's own.
    void TearDown() override
    {
        editor.reset();
        dispatchPending();
        tavrin::mousePositionSource = &juce::Desktop::getMousePosition;
    }

    // Builds what the command manager would pass for a click; origin may be null, for an
    // invocation without any component.
    static juce::ApplicationCommandTarget::InvocationInfo invocation(int id, juce::Component* origin)
    {
        juce::ApplicationCommandTarget::InvocationInfo info(id);
        info.originatingComponent = origin;
        return info;
    }

    // Every test expects this to fall back to 0 once its panel is gone.
    static int modalComponents() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    SilentProcessor processor;
    std::unique_ptr<TestEditor> editor;
    tavrin::melvora::StateModel state;
    juce::ApplicationCommandManager commandManager;
};

TEST_F(PanelCommandsTest, DescribeThemselvesByTheirTypeNameAndAreEnabled)
{
    // Each command is paired with the fully qualified type name it is expected to give as its
    // short name.
    const std::pair<std::unique_ptr<tavrin::CommandBase>, const char*> commands[] = {
        {ShowPreferencePanelCommand::create(state, commandManager), "tavrin::melvora::ShowPreferencePanelCommand"},
        {ShowInfoPanelCommand::create(product), "tavrin::melvora::ShowInfoPanelCommand"}};
    const int ids[] = {90001, 90002};

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& [command, typeName] = commands[i];
        EXPECT_EQ(command->getCommandID(), ids[i]);

        juce::ApplicationCommandInfo info(0);
        // The info starts with both flags and a description set, so the checks below show which
        // fields getCommandInfo changes and which it leaves alone.
        info.flags = juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked;
        info.description = "kept";
        command->getCommandInfo(info);
        EXPECT_EQ(info.shortName, typeName);
        EXPECT_EQ(info.flags, juce::ApplicationCommandInfo::isTicked) << "only the disabled flag is cleared";
        EXPECT_EQ(info.description, "kept");
        EXPECT_TRUE(info.categoryName.isEmpty());
        EXPECT_TRUE(info.defaultKeypresses.isEmpty());
    }
}

TEST_F(PanelCommandsTest, PreferencesOpenOverTheEditorWithCurrentValuesAndCloseByTheirButtons)
{
    tavrin::CommandTarget target;
    target.addCommand(ShowPreferencePanelCommand::create(state, commandManager));
    // Set before the panel opens, so the panel must read it and show "+/- 5 st".
    state.midiQuantizationRange.setValue(5, tavrin::DataBinding::ValueChangeSourceType::Internal);

    // Through the target, as the command manager delivers a button's click.
    ASSERT_TRUE(target.perform(invocation(90001, &editor->button)));
    auto* panel = findOnDesktop<tavrin::melvora::PreferencePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isCurrentlyModal());
    EXPECT_TRUE(panel->isOnDesktop());
    // The panel is a window of its own, centred on the editor's screen bounds rather than placed
    // inside it.
    EXPECT_EQ(panel->getScreenBounds().getCentre(), editor->getScreenBounds().getCentre());
    EXPECT_EQ(panel->getComponents().find<juce::ComboBox>("MidiQuantizationRangeComboBox")->getText(), "+/- 5 st");

    // Selecting index 1 and clicking OK leaves the range at 2, which the reopened panel then shows
    // as "+/- 2 st".
    panel->getComponents().find<juce::ComboBox>("MidiQuantizationRangeComboBox")->setSelectedItemIndex(1);
    dispatchPending();
    panel->getComponents().find<juce::Button>("OkButton")->triggerClick();
    // The panel's removal is waited for through the message loop, not checked right after the
    // click.
    EXPECT_TRUE(runUntil([&] { return findOnDesktop<tavrin::melvora::PreferencePanel>() == nullptr; }));
    EXPECT_EQ(state.midiQuantizationRange.getValue(), 2);
    EXPECT_EQ(modalComponents(), 0);

    // Again after closing: a fresh panel with the values now current.
    ASSERT_TRUE(target.perform(invocation(90001, &editor->button)));
    panel = findOnDesktop<tavrin::melvora::PreferencePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getComponents().find<juce::ComboBox>("MidiQuantizationRangeComboBox")->getText(), "+/- 2 st");
    // Escape closes the panel without either button.
    panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(runUntil([&] { return findOnDesktop<tavrin::melvora::PreferencePanel>() == nullptr; }));
}

TEST_F(PanelCommandsTest, PreferencesWithoutAnEditorOpenOnTheDisplay)
{
    ShowPreferencePanelCommand command(state, commandManager);
    juce::TextButton loose;

    // Both a null origin and a button that sits in no editor are expected to open the panel on the
    // display; it is found through getOpenPanel rather than by searching the desktop.
    for (auto* origin : {static_cast<juce::Component*>(nullptr), static_cast<juce::Component*>(&loose)})
    {
        ASSERT_TRUE(command.perform(invocation(90001, origin)));
        auto* panel = command.getOpenPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isOnDesktop());
        EXPECT_TRUE(panel->isCurrentlyModal());
        panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_TRUE(runUntil([&] { return command.getOpenPanel() == nullptr; }));
    }
    EXPECT_EQ(modalComponents(), 0);
}

TEST_F(PanelCommandsTest, ClosingTheEditorWhilePreferencesAreOpenEndsThePanelAndNothingTouchesTheEditorAfter)
{
    // Closed by the editor's deletion (the host closes it), and by the command's (the editor's
    // command target going first); either way the panel's modal callback arrives afterwards.
    for (const bool commandGoesFirst : {false, true})
    {
        SCOPED_TRACE(commandGoesFirst ? "the command goes first" : "the editor goes first");
        // The first pass deletes the editor, so the second builds a new one.
        if (editor == nullptr)
            editor = std::make_unique<TestEditor>(processor);

        // Held by a unique_ptr so the second pass can delete the command before the editor.
        auto command = std::make_unique<ShowPreferencePanelCommand>(state, commandManager);
        ASSERT_TRUE(command->perform(invocation(90001, &editor->button)));
        juce::Component::SafePointer<juce::Component> panel(command->getOpenPanel());
        ASSERT_NE(panel, nullptr);
        // Clicking the MIDI input button makes a change the panel never applies, because no OK
        // follows; the final check expects midiInputIsActive to stay false.
        dynamic_cast<tavrin::melvora::PreferencePanel&>(*panel.getComponent())
            .getComponents()
            .find<juce::Button>("MIDIInputButton")
            ->triggerClick();
        dispatchPending();

        if (commandGoesFirst)
            command.reset();
        editor.reset();
        // The panel is expected to be gone as soon as the editor is deleted, before any message is
        // delivered.
        EXPECT_EQ(panel, nullptr);
        if (command != nullptr)
        {
            EXPECT_EQ(command->getOpenPanel(), nullptr);
        }

        // The modal callback arrives only after the editor is gone; running until idle lets it
        // happen, so any touch of the deleted editor shows under the sanitizer.
        EXPECT_TRUE(runUntil([] { return modalComponents() == 0; }));
        runUntilIdle();
        EXPECT_FALSE(state.midiInputIsActive.getValue()) << "the panel's change was never applied";
    }
}

TEST_F(PanelCommandsTest, InformationPanelOpensInsideTheEditorWithTheProductsLookAndGoesWithTheEditor)
{
    ShowInfoPanelCommand command(product);
    ASSERT_TRUE(command.perform(invocation(90002, &editor->button)));
    dispatchPending();

    juce::Component::SafePointer<tavrin::InformationsPanel> panel(findOnDesktop<tavrin::InformationsPanel>());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParentComponent(), editor.get());
    // 87 is (474 - 300) / 2 and 76 is (453 - 300) / 2 rounded down, both relative to the editor.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(87, 76, 300, 300)); // centred in the editor
    EXPECT_TRUE(panel->isCurrentlyModal());

    auto* look = dynamic_cast<tavrin::AppLogoLookAndFeel*>(&panel->getLookAndFeel());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->getProductInformation(), product);
    // A weak reference, so the test can see when the look itself is deleted.
    const juce::WeakReference<juce::LookAndFeel> logoLook(look);

    editor.reset();
    EXPECT_EQ(panel, nullptr);
    // The look outlives the panel briefly and goes later, through the message loop.
    EXPECT_TRUE(runUntil([&] { return logoLook == nullptr; })) << "the look goes after its panel";
    EXPECT_EQ(modalComponents(), 0);
}

TEST_F(PanelCommandsTest, InformationPanelWithoutAnEditorOpensOnTheDesktopAndDeletesItselfWhenClosed)
{
    ShowInfoPanelCommand command(product);
    ASSERT_TRUE(command.perform(invocation(90002, nullptr)));
    dispatchPending();

    juce::Component::SafePointer<tavrin::InformationsPanel> panel(findOnDesktop<tavrin::InformationsPanel>());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isOnDesktop());
    // Opened with no editor, the panel has no owner.
    EXPECT_EQ(panel->getOwner(), nullptr);
    const juce::WeakReference<juce::LookAndFeel> logoLook(&panel->getLookAndFeel());

    // A click on its close button removes both the panel and its look, with no one left to delete
    // them.
    panel->getCloseButton().triggerClick();
    EXPECT_TRUE(runUntil([&] { return panel == nullptr && logoLook == nullptr; }));
}

} // namespace
