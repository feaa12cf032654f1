#include "plugin/editor/ComponentFactory.h"

#include "tests/framework/ui/DesktopFixture.h"

namespace
{
using tavrin::melvora::ComponentFactory;
using FactoryLabelPointerTest = tavrin::test::DesktopFixture;

// The factory wires its labels up itself: a real double-click on a window reaches the label's
// listener, which opens the editor of an editable label only.
TEST_F(FactoryLabelPointerTest, ADoubleClickOpensTheEditorOfAnEditableLabelOnly)
{
    for (const bool editable : {true, false})
    {
        ComponentFactory factory;
        auto& label = factory.createLabel("Label", "+7.00 st", juce::Justification::centred, 14.0f,
                                          juce::Colour(0xffa5d2ff), editable, 0.0);
        tavrin::test::LookedWindow window({100, 100, 80, 40});
        window.window.addAndMakeVisible(label);
        label.setBounds(10, 10, 60, 19);

        const juce::Point<int> inside(140, 119);
        click(inside);
        click(inside);

        EXPECT_EQ(label.getCurrentTextEditor() != nullptr, editable) << "editable " << editable;
        label.hideEditor(true);
        window.window.removeChildComponent(&label);
    }
    EXPECT_TRUE(runUntilIdle());
}

} // namespace
