#include "tests/plugin/editor/EditorFixture.h"

#include "framework/ui/DocumentOpener.h"
#include "plugin/editor/LearnKeyArea.h"
#include "plugin/processor/SelectedViews.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using PeerTest = tavrin::test::EditorFixture;
using Rect = juce::Rectangle<int>;
using tavrin::melvora::LearnKeyArea;
namespace SelectedViews = tavrin::melvora::SelectedViews;

// Where each control lies in the advanced view (474 x 453), worked out from the window's numbers: padding 10;
// rows 23 high with 7 between them (content 453 - 20 - 46 - 14 = 373 high from y 40); the right
// column, the header's logo and the footer's two buttons 70 wide after an 11 pixel left margin (from
// 383 + 11 = 394); the learn-key area 120 wide ending at 383, its button after a 30 pixel margin (x
// 293, 90 wide); the view selector 75 wide (three buttons of 25); fixed widths of 50, 80, 120, 75 and
// 60 for the roots, scales, transposition, pitch correction and transposition editor, and 2 pixels
// between the parts of a row. Arrow buttons: a 12 wide column with padding 2, two buttons of
// (19 - 1) / 2 = 9 with 1 between.
struct Placement
{
    const char* name;
    Rect bounds;
};

const Placement viewTwoPlacements[]{
    {"SimpleViewButton", {10, 10, 25, 23}},
    {"NormalViewButton", {35, 10, 25, 23}},
    {"AdvancedViewButton", {60, 10, 25, 23}},
    {"InputScaleRootComboBox", {131, 10, 50, 23}},
    {"InputScaleRootUpButton", {133, 12, 8, 9}},
    {"InputScaleRootDownButton", {133, 22, 8, 9}},
    {"InputScaleComboBox", {183, 10, 80, 23}},
    {LearnKeyArea::startButton, {293, 10, 90, 23}},
    {"Logo", {394, 8, 70, 28}}, // 2 above and 3 below the header
    {"ContentBorder", {10, 40, 373, 373}},
    {"AdvancedContentGroup1Background", {394, 40, 70, 0}}, // height checked below
    {"PitchCorrectSlider", {10, 420, 75, 23}},
    {"OutputScaleRootBorder", {131, 420, 50, 23}},
    {"OutputScaleRootLabel", {131, 420, 50, 23}},
    {"OutputScaleComboBox", {183, 420, 80, 23}},
    {"TransposeValue", {311, 420, 72, 23}},
    {"TransposeUpButton", {313, 422, 8, 9}},
    {"TransposeDownButton", {313, 432, 8, 9}},
    {"TransposeEditor", {323, 420, 60, 23}},
    {"PreferencesButton", {394, 420, 35, 23}},
    {"HelpButton", {429, 420, 35, 23}},
};

TEST_F(PeerTest, OpensInTheAdvancedViewWithEveryControlInPlace)
{
    EXPECT_EQ(editor->getBounds(), Rect(0, 0, 474, 453));
    EXPECT_EQ(peer().getBounds(), Rect(0, 0, 474, 453));

    for (const auto& placement : viewTwoPlacements)
    {
        auto* component = control(placement.name);
        ASSERT_NE(component, nullptr) << placement.name;
        auto bounds = boundsInPeer(*component);
        if (placement.bounds.getHeight() == 0)
            bounds.setHeight(0);
        EXPECT_EQ(bounds, placement.bounds) << placement.name;
        EXPECT_TRUE(shown(*component)) << placement.name;
    }

    // The pitch matrix fills the bordered area less 4 on each side.
    EXPECT_EQ(boundsInPeer(peer().getPitchMatrix()), Rect(14, 44, 365, 365));

    // Labels that grow to fill their row end 2 pixels before the next part.
    EXPECT_EQ(boundsInPeer(*control("InputScaleLabel")).getRight(), 129);
    EXPECT_EQ(boundsInPeer(*control("OutputScaleLabel")).getRight(), 129);
    EXPECT_EQ(boundsInPeer(*control("TransposeLabel")), Rect(263, 420, 46, 23));

    // The four knobs in the right column, each a 24 high label over a 48 x 51 knob, in order.
    int previousBottom = 40;
    for (const auto* knob : {"Sensitivity", "Transients", "Smoothing", "DryWet"})
    {
        const auto label = boundsInPeer(*control(juce::String(knob) + "Label"));
        const auto slider = boundsInPeer(*control(juce::String(knob) + "Slider"));
        EXPECT_EQ(label.getHeight(), 24) << knob;
        EXPECT_EQ(slider.getWidth(), 48) << knob;
        EXPECT_EQ(slider.getHeight(), 51) << knob;
        EXPECT_EQ(label.getBottom(), slider.getY()) << knob;
        EXPECT_GE(label.getY(), previousBottom) << knob;
        EXPECT_TRUE(Rect(394, 40, 70, 373).contains(label.getUnion(slider))) << knob;
        previousBottom = slider.getBottom();
    }
    const auto group1 = boundsInPeer(*control("AdvancedContentGroup1Background"));
    const auto group2 = boundsInPeer(*control("AdvancedContentGroup2Background"));
    EXPECT_EQ(group2.getBottom(), 413);
    EXPECT_EQ(group1.getBottom() + 2, group2.getY());
}

// Each view's size, and what it shows.
TEST_F(PeerTest, EachViewHasItsSizeAndItsControls)
{
    struct Case
    {
        int view;
        Rect size;
        bool logoInContent, matrix, columnsAndLogo, knobs, microtuning;
    };
    const Case cases[]{
        {SelectedViews::simple, {0, 0, 393, 127}, true, false, false, false, false},
        {SelectedViews::normal, {0, 0, 393, 453}, false, true, false, false, false},
        {SelectedViews::advanced, {0, 0, 474, 453}, false, true, true, true, false},
        {SelectedViews::microtuning, {0, 0, 474, 453}, false, true, true, false, true},
        {SelectedViews::normal, {0, 0, 393, 453}, false, true, false, false, false}, // back from the microtuning view
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE("view " + std::to_string(c.view));
        setView(c.view);
        EXPECT_EQ(peer().getBounds(), c.size);
        EXPECT_EQ(editor->getLocalBounds(), c.size);
        EXPECT_EQ(shown(*control("LogoSimpleView")), c.logoInContent);
        EXPECT_EQ(shown(peer().getPitchMatrix()), c.matrix);
        EXPECT_EQ(shown(*control("Logo")), c.columnsAndLogo);
        EXPECT_EQ(shown(*control("PreferencesButton")), c.columnsAndLogo);
        EXPECT_EQ(shown(*control("HelpButton")), c.columnsAndLogo);
        EXPECT_EQ(shown(*control("SensitivitySlider")), c.knobs);
        EXPECT_EQ(shown(*control("DryWetSlider")), c.knobs);
        EXPECT_EQ(shown(peer().getMicrotuningEditor()), c.microtuning);
        for (const auto* always : {"SimpleViewButton", "InputScaleComboBox", LearnKeyArea::startButton,
                                   "PitchCorrectSlider", "TransposeEditor", "OutputScaleComboBox", "ContentBorder"})
            EXPECT_TRUE(shown(*control(always))) << always;

        // The view buttons: the advanced one stays lit in the microtuning view.
        EXPECT_EQ(controlAs<juce::Button>("SimpleViewButton").getToggleState(), c.view == SelectedViews::simple);
        EXPECT_EQ(controlAs<juce::Button>("NormalViewButton").getToggleState(), c.view == SelectedViews::normal);
        EXPECT_EQ(controlAs<juce::Button>("AdvancedViewButton").getToggleState(), c.view >= SelectedViews::advanced);
    }

    // The simple view leaves 127 - 20 - 46 - 14 = 47 pixels for the logo's area, inset by 10.
    setView(SelectedViews::simple);
    EXPECT_EQ(boundsInPeer(*control("ContentBorder")).getHeight(), 47);
    EXPECT_EQ(boundsInPeer(*control("LogoSimpleView")).getHeight(), 27);

    // The microtuning view borders the matrix and the microtuning column together.
    setView(SelectedViews::microtuning);
    EXPECT_EQ(boundsInPeer(*control("ContentBorder")), Rect(10, 40, 454, 373));
    EXPECT_EQ(boundsInPeer(peer().getPitchMatrix()), Rect(14, 44, 365, 365));
    EXPECT_EQ(boundsInPeer(peer().getMicrotuningEditor()), Rect(383, 40, 81, 373));
    setView(SelectedViews::advanced);
    EXPECT_EQ(boundsInPeer(*control("ContentBorder")), Rect(10, 40, 373, 373));
    EXPECT_EQ(boundsInPeer(peer().getPitchMatrix()), Rect(14, 44, 365, 365));
}

TEST_F(PeerTest, AViewOutsideTheFourChangesNothing)
{
    setView(SelectedViews::normal);
    for (const int view : {5, -1})
    {
        setView(view);
        EXPECT_EQ(peer().getBounds(), Rect(0, 0, 393, 453)) << view;
        EXPECT_TRUE(shown(peer().getPitchMatrix())) << view;
    }
}

// A size from outside holds until the next view change.
TEST_F(PeerTest, ResizedFromOutsideTheLayoutFollowsUntilTheNextView)
{
    editor->setSize(600, 500);
    EXPECT_EQ(peer().getBounds(), Rect(0, 0, 600, 500));
    EXPECT_EQ(control("layoutRoot")->getBounds(), Rect(0, 0, 600, 500));
    EXPECT_EQ(boundsInPeer(*control("HelpButton")), Rect(555, 467, 35, 23));

    setView(SelectedViews::normal);
    EXPECT_EQ(editor->getLocalBounds(), Rect(0, 0, 393, 453));
    EXPECT_EQ(control("layoutRoot")->getBounds(), Rect(0, 0, 393, 453));
}

// The page covers the Peer while the rate is unsupported and keeps the size it was shown at.
TEST_F(PeerTest, TheSampleRateWarningCoversTheWindowWhileRaised)
{
    auto& page = peer().getSampleRateWarningPage();
    EXPECT_EQ(page.getParentComponent(), &peer());
    EXPECT_EQ(peer().getIndexOfChildComponent(&page), peer().getNumChildComponents() - 1);
    EXPECT_FALSE(page.isVisible());

    model().sampleRateWarningState.setValue(true, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.getBounds(), Rect(0, 0, 474, 453));

    setView(SelectedViews::simple);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.getBounds(), Rect(0, 0, 474, 453));

    model().sampleRateWarningState.setValue(false, tavrin::DataBinding::ValueChangeSourceType::Internal);
    EXPECT_FALSE(page.isVisible());
}

// The manual is the one installed in the user's data folder; both web addresses are on one site.
TEST_F(PeerTest, ProductInformationPointsAtOneSiteAndTheInstalledManual)
{
    const juce::TemporaryFile dataHome;
    const auto manual = dataHome.getFile().getChildFile("Tavrin/Melvora/Melvora Manual.pdf");
    ASSERT_TRUE(manual.create().wasOk());
    const auto previous = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    ::setenv("XDG_DATA_HOME", dataHome.getFile().getFullPathName().toRawUTF8(), 1);
    const std::unique_ptr<juce::AudioProcessorEditor> another(processor->createEditor());
    ::setenv("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    const auto info = findPeer(*another)->getProductInformation();
    dataHome.getFile().deleteRecursively();

    EXPECT_EQ(info.productName, "Melvora");
    EXPECT_EQ(info.version, "1.3.0+2007167");
    EXPECT_EQ(info.localManualPath, manual.getFullPathName());
    ASSERT_TRUE(info.productWebPage.startsWith("https://")) << info.productWebPage;
    ASSERT_TRUE(info.productWebPage.endsWith("/Melvora"));
    const auto site = info.productWebPage.dropLastCharacters(juce::String("/Melvora").length());
    EXPECT_FALSE(site.substring(8).containsChar('/'));
    EXPECT_EQ(info.manualUrl, site + "/wp-content/downloads/Melvora/Melvora_manual.pdf");
}

} // namespace
