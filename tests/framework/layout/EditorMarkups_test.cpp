/*
 * Builds layout trees from the editor and panel markups and checks them by section counts and
 * pixel bounds, with a DiagnosticRecorder expecting no diagnostic lines while markups are applied.
 * EditorTree reproduces the editor's setup: a root section bound to a component, with a padded
 * 'Main' child stacked vertically. Setting that component's size is enough for the bounds read
 * afterwards to be current. countSections and boundsAt are the helpers the assertions use.
 */
#include "framework/layout/Section.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/layout/DiagnosticRecorder.h"
#include "tests/framework/layout/EditorMarkups.h"

namespace
{
using tavrin::Layout::Section;
namespace markups = tavrin::test::editorMarkups;

using EditorMarkupsTest = tavrin::test::MessageThreadFixture;

// Counts every descendant but not the section itself.
int countSections(const Section& s)
{
    int n = 0;
    for (auto* child : s.getChildren())
        n += 1 + countSections(*child);
    return n;
}

juce::Rectangle<int> boundsAt(Section& root, const char* path)
{
    // A missing path fails the test, but an empty rectangle is still returned so the caller's
    // comparison runs without a null dereference.
    auto* s = root.tryFindByPath(path);
    EXPECT_NE(s, nullptr) << path;
    return s != nullptr ? s->getBounds() : juce::Rectangle<int>();
}

// The editor's root as the editor sets it up: a root bound to a component, and "Main" with padding
// 10 and a vertical spacing of 7 holding the main markup.
struct EditorTree
{
    EditorTree()
    {
        auto* main = root.addChildNamed("Main");
        main->setPadding(10);
        // Padding 10 on each side and 7 between children: at width 474 the header starts at (10,
        // 10) and is 474 - 20 = 454 wide.
        main->arrangeVertically(7);
        main->applyMarkupText(markups::main, markups::mainConstants);
        root.findByPath("*/InputScale/Root")->setMergeContent(false);
    }

    void setSize(int width, int height) { layoutRoot.setSize(width, height); }

    juce::Component layoutRoot;
    Section root{"Root", &layoutRoot};
};

TEST_F(EditorMarkupsTest, MainMarkupBuildsTheEditorsTree)
{
    tavrin::test::DiagnosticRecorder recorder;
    EditorTree editor;
    EXPECT_TRUE(recorder.lines.isEmpty()) << recorder.lines.joinIntoString("\n");

    // Main, then Header 16, Content 19 and Footer 18 sections.
    EXPECT_EQ(countSections(editor.root), 1 + 16 + 19 + 18);
    for (const auto* path : {"*/ViewSelector/Normal", "*/InputScale/Root/*/Down", "*/OutputScale/Root/Label",
                             "*/Group1/Smoothing/Slider", "*/Group2/DryWet/Label", "*/Content/MainContent/Component",
                             "*/Transpose/Value/Editor", "*/ProductInformation/Help", "*/LearnKey/Component"})
        EXPECT_NE(editor.root.tryFindByPath(path), nullptr) << path;

    editor.setSize(474, 453);

    EXPECT_EQ(boundsAt(editor.root, "Main"), juce::Rectangle<int>(0, 0, 474, 453));
    EXPECT_EQ(boundsAt(editor.root, "*/Header"), juce::Rectangle<int>(10, 10, 454, 23));
    // The footer ends at the bottom padding: 453 - 10 - 23 = 420.
    EXPECT_EQ(boundsAt(editor.root, "*/Footer"), juce::Rectangle<int>(10, 420, 454, 23));
    // Content takes what is left: 453 less 20 of padding, the two 23-pixel bars and two 7-pixel
    // spacings, which is 373.
    EXPECT_EQ(boundsAt(editor.root, "*/Content").getHeight(), 453 - 20 - 46 - 14);
    EXPECT_EQ(boundsAt(editor.root, "*/ViewSelector").getWidth(), 75);
    EXPECT_EQ(boundsAt(editor.root, "*/InputScale/Root").getWidth(), 50);
    EXPECT_EQ(boundsAt(editor.root, "*/Group1/Sensitivity/Slider").getWidth(), 48);
    EXPECT_EQ(boundsAt(editor.root, "*/Group1/Sensitivity/Slider").getHeight(), 51);

    // The advanced and microtuning columns are 81 wide, margins included; the learn-key area is 120
    // wide with a 30 pixel left margin around its component.
    EXPECT_EQ(boundsAt(editor.root, "*/Content/Advanced").getWidth(), 81);
    EXPECT_EQ(boundsAt(editor.root, "*/Content/Microtuning").getWidth(), 81);
    EXPECT_EQ(boundsAt(editor.root, "*/Logo").getWidth(), 81);
    auto* learnKey = editor.root.findByPath("*/LearnKey/Component");
    // subtractedFrom removes the margin, so the 120-pixel area less its 30-pixel left margin
    // leaves 90.
    EXPECT_EQ(learnKey->getMargin().subtractedFrom(learnKey->getBounds()).getWidth(), 90);
    EXPECT_EQ(learnKey->getBounds().getHeight(), 23);

    // The simple view collapses the columns and leaves 47 pixels for the content.
    for (const auto* path : {"*/Logo", "*/ProductInformation", "*/Content/Advanced", "*/Content/Microtuning"})
        editor.root.findByPath(path)->setVisibility(tavrin::Layout::collapsed);
    editor.setSize(393, 127);
    // The same sum at height 127: 127 - 20 - 46 - 14 = 47.
    EXPECT_EQ(boundsAt(editor.root, "*/Content").getHeight(), 47);
}

TEST_F(EditorMarkupsTest, LearnKeyMarkupsFillTheLearnKeyArea)
{
    EditorTree editor;
    editor.setSize(474, 453);
    auto* area = editor.root.findByPath("*/LearnKey/Component");
    // The recorder is created after the tree is built, so only the learn-key markups' diagnostics
    // are collected.
    tavrin::test::DiagnosticRecorder recorder;

    area->arrangeHorizontally();
    area->applyMarkupText(markups::learnKeyDetecting, {});
    EXPECT_EQ(countSections(*area), 2);
    // The markup arrives after the last resize, so the layout is refreshed by hand.
    editor.root.updateLayout();
    EXPECT_EQ(boundsAt(*area, "Cancel").getWidth(), 23);
    // Cancel takes 23 and Animation fills the rest of the 90-pixel area.
    EXPECT_EQ(boundsAt(*area, "Animation").getWidth(), 90 - 23);

    // Clearing the detecting markup's sections first means the count of 4 covers only the result
    // markup.
    area->deleteAllChildren();
    area->applyMarkupText(markups::learnKeyResult, {});
    EXPECT_EQ(countSections(*area), 4);
    EXPECT_NE(area->tryFindByPath("Result/Label"), nullptr);
    EXPECT_TRUE(recorder.lines.isEmpty()) << recorder.lines.joinIntoString("\n");
}

TEST_F(EditorMarkupsTest, PanelMarkupsBuildTheirTrees)
{
    tavrin::test::DiagnosticRecorder recorder;

    Section matrix("root");
    matrix.applyMarkupText(markups::pitchMatrix, markups::pitchMatrixConstants);
    EXPECT_EQ(countSections(matrix), 8);
    EXPECT_EQ(matrix.findByPath("*/Left")->getMargin(), juce::BorderSize<int>(3, 0, 0, 0));
    // working(true) is the height range, so the constants give Top a maximum height of 31.
    EXPECT_EQ(matrix.findByPath("*/Top")->getConstraints().working(true).max, 31);

    Section microtuning("root");
    microtuning.applyMarkupText(markups::microtuningEditor, {});
    EXPECT_EQ(countSections(microtuning), 3);
    EXPECT_EQ(microtuning.findByPath("Main")->getMargin(), juce::BorderSize<int>(4, 0, 4, 4));

    Section popup("root");
    popup.applyMarkupText(markups::popupMenu, markups::popupMenuConstants);
    EXPECT_EQ(countSections(popup), 4);
    // The buttonHeight constant of 21 becomes the Actions row's maximum height.
    EXPECT_EQ(popup.findByPath("Actions")->getConstraints().working(true).max, 21);

    Section row("root");
    row.applyMarkupText(markups::popupRow, {});
    // Main with Label and DeleteButton makes three sections, the button starting collapsed.
    EXPECT_EQ(countSections(row), 3);
    EXPECT_EQ(row.findByPath("*/DeleteButton")->getVisibility(), tavrin::Layout::collapsed);

    EXPECT_TRUE(recorder.lines.isEmpty()) << recorder.lines.joinIntoString("\n");
}

TEST_F(EditorMarkupsTest, PreferencePanelRowsAreTwentyThreePixelsHigh)
{
    tavrin::test::DiagnosticRecorder recorder;
    juce::Component panel;
    Section root("root", &panel);
    // Each step applies its markup to a section found by path, so every target must already exist
    // when its step runs, which the order of the steps provides.
    for (const auto& step : markups::preferencePanel)
        root.findByPath(step.path)->applyMarkupText(step.markup, step.withConstants ? markups::preferenceConstants
                                                                                    : markups::Constants{});
    EXPECT_TRUE(recorder.lines.isEmpty()) << recorder.lines.joinIntoString("\n");
    EXPECT_EQ(countSections(root), 24);

    panel.setSize(400, 300);

    EXPECT_EQ(boundsAt(root, "Header").getHeight(), 50);
    EXPECT_EQ(boundsAt(root, "Footer").getHeight(), 50);
    EXPECT_EQ(boundsAt(root, "*/MidiQuantizationRange").getHeight(), 23);
    EXPECT_EQ(boundsAt(root, "*/MidiQuantizationRange/ComboBox").getWidth(), 100);
    EXPECT_EQ(boundsAt(root, "*/MidiQuantizationRange").getWidth(), 400 - 60);
    // The switch takes 80 % of its 100 x 23 frame, centred across.
    const auto frame = boundsAt(root, "*/MidiInputIsActive/ButtonFrame");
    const auto button = boundsAt(root, "*/MidiInputIsActive/ButtonFrame/Button");
    EXPECT_EQ(button.getWidth(), 80);
    EXPECT_EQ(button.getHeight(), 18);
    // 80 % of 100 is 80 and of 23 is 18.4, kept as 18; centred across, the button leaves (100 -
    // 80) / 2 = 10 on its left.
    EXPECT_EQ(button.getX() - frame.getX(), 10);
    EXPECT_TRUE(frame.contains(button));
}

} // namespace
