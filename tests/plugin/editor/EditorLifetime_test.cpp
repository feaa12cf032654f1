#include "tests/plugin/editor/EditorFixture.h"

#include "framework/ui/AppLogoLookAndFeel.h"
#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"
#include "framework/ui/InformationsPanel.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "plugin/processor/SelectedViews.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using EditorTest = tavrin::test::EditorFixture;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;
namespace SelectedViews = tavrin::melvora::SelectedViews;

// How many providers each binding of the model has: the processor's own, plus the editor's while open.
std::vector<int> providerCounts(tavrin::melvora::StateModel& m)
{
    std::vector<int> counts{
        m.sensitivity.getNumProviders(),
        m.transients.getNumProviders(),
        m.smoothing.getNumProviders(),
        m.pitchCorrect.getNumProviders(),
        m.dryWet.getNumProviders(),
        m.transpose.getNumProviders(),
        m.inputScaleRoot.getNumProviders(),
        m.inputScale.getNumProviders(),
        m.outputScaleRoot.getNumProviders(),
        m.outputScale.getNumProviders(),
        m.microtuningPreset.getNumProviders(),
        m.keyDetectionState.getNumProviders(),
        m.keyDetectionResultRoot.getNumProviders(),
        m.keyDetectionResultScale.getNumProviders(),
        m.midiQuantizationRange.getNumProviders(),
        m.sampleRateWarningState.getNumProviders(),
        m.selectedView.getNumProviders(),
        m.midiInputIsActive.getNumProviders(),
        m.setMapPointParametersOnMidiInput.getNumProviders(),
    };
    for (int i = 0; i < 12; ++i)
        counts.push_back(m.getMicrotuning(i)->getNumProviders());
    return counts;
}

// Each cycle costs about 0.2 s of CPU under the sanitizers: the suite runs a few, a person 200.
int cyclesToRun()
{
    const auto* requested = std::getenv("MELVORA_EDITOR_CYCLES");
    return requested != nullptr ? std::max(1, std::atoi(requested)) : 8;
}

TEST_F(EditorTest, ClosingLeavesNoProviderAndReopeningBuildsAFreshEditor)
{
    editor.reset();
    const auto withoutEditor = providerCounts(model());

    editor.reset(processor->createEditor());
    const auto withEditor = providerCounts(model());
    EXPECT_GT(withEditor[5], withoutEditor[5]) << "Transpose has the editor's three couplings";
    EXPECT_GT(withEditor[16], withoutEditor[16]) << "SelectedView has the editor's five couplings";

    // A change made while the editor was closed shows in the reopened one.
    setView(SelectedViews::advanced);
    model().transpose.setValue(7.0f, tavrin::DataBinding::ValueChangeSourceType::Internal);
    editor.reset();
    EXPECT_EQ(providerCounts(model()), withoutEditor);
    setView(SelectedViews::microtuning);

    editor.reset(processor->createEditor());
    EXPECT_EQ(providerCounts(model()), withEditor);
    EXPECT_EQ(controlAs<juce::Label>("TransposeEditor").getText(), "+7.00 st");
    EXPECT_EQ(editor->getLocalBounds(), juce::Rectangle<int>(0, 0, 474, 453));
    EXPECT_TRUE(shown(peer().getMicrotuningEditor()));

    // Changing every binding of the closed editor's controls reaches nothing that is gone (ASan).
    editor.reset();
    model().selectedView.setValue(SelectedViews::simple, tavrin::DataBinding::ValueChangeSourceType::Internal);
    model().keyDetectionState.setValue(KeyDetectionStates::ready, tavrin::DataBinding::ValueChangeSourceType::Internal);
    model().sampleRateWarningState.setValue(true, tavrin::DataBinding::ValueChangeSourceType::Internal);
    model().inputScaleRoot.setValue(4, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_TRUE(runUntilIdle());
}

// Many editors in one process, as a host opens and closes one: under the leak checker nothing stays
// behind (MELVORA_EDITOR_CYCLES sets the number).
TEST_F(EditorTest, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    editor.reset();
    const auto withoutEditor = providerCounts(model());
    const int cycles = cyclesToRun();

    for (int i = 0; i < cycles; ++i)
    {
        editor.reset(processor->createEditor());
        setView(i % SelectedViews::count);
        editor.reset();
        ASSERT_EQ(providerCounts(model()), withoutEditor) << "after cycle " << i;
    }
    // The looks and helpers that the controls held go by posted messages.
    EXPECT_TRUE(runUntilIdle());
}

// The information panel, as its command shows it: owned by the editor, with a look-and-feel that it
// owns. Closing the editor while it is open deletes it with its look, and leaves nothing modal.
TEST_F(EditorTest, ClosingTheEditorClosesAnOpenPanel)
{
    struct Case
    {
        const char* what;
        bool onDesktop;
    };
    for (const auto& c : {Case{"editor in a window", true}, Case{"editor not on the desktop", false}})
    {
        SCOPED_TRACE(c.what);
        editor.reset(processor->createEditor());
        if (c.onDesktop)
            editor->addToDesktop(0);
        editor->setVisible(true);

        auto* panel = new tavrin::InformationsPanel("Melvora", "1.3.0+2007167", editor.get());
        auto look = std::make_unique<tavrin::AppLogoLookAndFeel>(peer().getProductInformation());
        panel->setLookAndFeel(look.get());
        tavrin::ComponentOwnedObjectDeleteHelper<juce::LookAndFeel>::attach(*panel, std::move(look));
        panel->show();
        juce::Component::SafePointer<juce::Component> watched(panel);
        dispatchPending();
        ASSERT_NE(juce::Component::getCurrentlyModalComponent(), nullptr);

        editor.reset();
        EXPECT_EQ(watched.getComponent(), nullptr);
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    }
}

} // namespace
