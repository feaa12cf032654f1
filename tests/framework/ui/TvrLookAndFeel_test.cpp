/*
 * Checks how tvrLookAndFeel draws and lays things out, and how AppLogoLookAndFeel draws its about
 * background. Covered are typeface choice, version text, combo box label placement, button, text
 * editor and menu backgrounds, popup rows, dialog icons with message placement, and the title
 * split. The fixture points tavrin::buildDateSource at a fixed date so the version text is
 * predictable, and its destructor points it back at the compilation date for later tests. Drawing
 * goes through renderWith into an image, is added to a RenderSheet, and is probed with
 * visibleBounds and single pixels.
 */
#include "framework/ui/AppLogoLookAndFeel.h"
#include "framework/ui/RunVariables.h"
#include "framework/ui/TitleLayout.h"
#include "framework/ui/TvrLookAndFeel.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
using tavrin::tvrLookAndFeel;
using tavrin::test::renderWith;
using tavrin::test::visibleBounds;

juce::Time fixedBuildDate()
{
    return juce::Time(2024, 2, 5, 9, 0); // 5 March 2024 (months count from 0)
}

class TvrLookAndFeelTest : public tavrin::test::MessageThreadFixture
{
protected:
    TvrLookAndFeelTest() { tavrin::buildDateSource = &fixedBuildDate; }
    ~TvrLookAndFeelTest() override { tavrin::buildDateSource = &juce::Time::getCompilationDate; }

    // Members are built before the constructor body runs, so this look-and-feel exists before the
    // fixed date source is set.
    tvrLookAndFeel lookAndFeel;
};

TEST_F(TvrLookAndFeelTest, ChoosesEmbeddedFacesForRobotoAndTheDefaultName)
{
    struct Case
    {
        juce::String name, style, face; // face: the Roboto style chosen, empty for the system's choice
    };
    // Style matching ignores case (BOLD gives Bold), but the family name does not (roboto goes to
    // the system). The default sans-serif name is also served from Roboto, and an unmatched or
    // empty style gives Regular.
    const Case cases[] = {{"Roboto", "BOLD", "Bold"},
                          {"Roboto", "Bold Italic", "Regular"},
                          {juce::Font::getDefaultSansSerifFontName(), "Light", "Light"},
                          {juce::Font::getDefaultSansSerifFontName(), "", "Regular"},
                          {"roboto", "Bold", ""}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + "/" + c.style);
        const auto face = lookAndFeel.getTypefaceForFont(juce::Font(c.name, c.style, 14.0f));
        ASSERT_NE(face, nullptr);
        // For the system's choice, the face only has to differ from what Roboto gives for the same
        // style.
        if (c.face.isEmpty())
            EXPECT_NE(face, lookAndFeel.getTypefaceForFont(juce::Font("Roboto", c.style, 14.0f)));
        else
            EXPECT_EQ(face->getStyle(), c.face);
    }
}

TEST_F(TvrLookAndFeelTest, VersionLabelCarriesVersionBuildPlatformAndBuildDate)
{
    EXPECT_EQ(tvrLookAndFeel::getVersionText(), "Version: 1.3.0 (2007167) - x64\nDate: 05-03-2024");
    // The newline in the version text splits the layout into two lines.
    EXPECT_EQ(lookAndFeel.getVersionLayout().getNumLines(), 2);
}

TEST_F(TvrLookAndFeelTest, ComboBoxShowsOnlyALabelLeftOfTheArrow)
{
    juce::ComboBox box;
    box.setLookAndFeel(&lookAndFeel);
    box.setBounds(0, 0, 100, 25);
    // Laying out the box positions its children, and child 0 is expected to be its label.
    box.resized();
    auto* label = dynamic_cast<juce::Label*>(box.getChildComponent(0));
    ASSERT_NE(label, nullptr);

    lookAndFeel.positionComboBoxText(box, *label);
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 1, 81, 24)); // arrow trunc(24 x 0.8) = 19
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 20.0f);
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(0xffa5d2ff));

    // With the arrow's area at (81, 0, 19, 25), the drawn combo box is fully transparent, so only
    // the label shows.
    const auto image = renderWith(
        100, 25, [&](juce::Graphics& g) { lookAndFeel.drawComboBox(g, 100, 25, false, 81, 0, 19, 25, box); });
    EXPECT_TRUE(visibleBounds(image, image.getBounds()).isEmpty());
    box.setLookAndFeel(nullptr);
}

TEST_F(TvrLookAndFeelTest, ButtonOutlineColourFollowsTheState)
{
    tavrin::test::RenderSheet sheet("TvrLookAndFeel");
    juce::TextButton button("button");
    button.setSize(60, 24);

    struct Case
    {
        const char* state;
        bool highlighted, down;
        juce::uint32 outline;
    };
    // Red is passed as the background, yet the centre stays transparent and the grey outline
    // brightens from normal to over to down.
    for (const auto& c : {Case{"normal", false, false, 0xff666666}, Case{"over", true, false, 0xffa5a5a5},
                          Case{"down", true, true, 0xfff1f1f1}})
    {
        SCOPED_TRACE(c.state);
        const auto& image = sheet.add(c.state, renderWith(60, 24,
                                                          [&](juce::Graphics& g) {
                                                              lookAndFeel.drawButtonBackground(
                                                                  g, button, juce::Colours::red, c.highlighted, c.down);
                                                          }));
        // The bottom edge has no shadow; the top carries the darkest one.
        EXPECT_EQ(image.getPixelAt(30, 23).getARGB(), c.outline);
        EXPECT_EQ(image.getPixelAt(0, 12).getARGB(), c.outline);
        // Alpha falls from row 2 to zero at mid-height, so the shadow fades inward and the face is
        // left unfilled.
        EXPECT_GT(image.getPixelAt(30, 2).getAlpha(), image.getPixelAt(30, 12).getAlpha());
        EXPECT_EQ(image.getPixelAt(30, 12).getAlpha(), 0);
    }

    juce::TextEditor editor;
    editor.setSize(80, 24);
    const auto& field = sheet.add(
        "text editor",
        renderWith(80, 24, [&](juce::Graphics& g) { lookAndFeel.fillTextEditorBackground(g, 80, 24, editor); }));
    // The text editor's bottom row takes the same grey as the normal button outline.
    EXPECT_EQ(field.getPixelAt(40, 23).getARGB(), 0xff666666u);
}

TEST_F(TvrLookAndFeelTest, PanelIsDarkWithAnOutlineBrighterAtTheTop)
{
    tavrin::test::RenderSheet sheet("TvrLookAndFeel");
    const auto& image =
        sheet.add("panel 120 x 60",
                  renderWith(120, 60, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 120, 60); }));

    EXPECT_EQ(image.getPixelAt(60, 30).getARGB(), 0xff333333u);
    EXPECT_GT(image.getPixelAt(60, 0).getBrightness(), image.getPixelAt(60, 30).getBrightness());
    EXPECT_LT(image.getPixelAt(60, 59).getBrightness(), image.getPixelAt(60, 30).getBrightness());
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0); // rounded corner
}

TEST_F(TvrLookAndFeelTest, PopupItemsAreTextRowsAndSeparatorsOnePixelLines)
{
    // Distinct text colours show which one a row is drawn with: red for normal and lime for
    // highlighted.
    lookAndFeel.setColour(juce::PopupMenu::textColourId, juce::Colours::red);
    lookAndFeel.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::lime);
    tavrin::test::RenderSheet sheet("TvrLookAndFeel");

    const auto& separator =
        sheet.add("separator", renderWith(100, 20,
                                          [&](juce::Graphics& g) {
                                              // Only isSeparator and isActive are set, and the
                                              // text, shortcut, icon and colour are empty or null.
                                              lookAndFeel.drawPopupMenuItem(g, {0, 0, 100, 20}, true, true, false,
                                                                            false, false, {}, {}, nullptr, nullptr);
                                          }));
    // The row less 4 on each side is (4, 4, 92, 12); the line lies at half that height, 88 long.
    EXPECT_EQ(visibleBounds(separator, separator.getBounds()), juce::Rectangle<int>(4, 6, 88, 1));

    const auto& ticked =
        sheet.add("ticked", renderWith(100, 20,
                                       [&](juce::Graphics& g)
                                       {
                                           // In JUCE's order, the arguments are: not a separator,
                                           // active, not highlighted, ticked, with a submenu, text
                                           // IIII and shortcut Ctrl+T.
                                           lookAndFeel.drawPopupMenuItem(g, {0, 0, 100, 20}, false, true, false, true,
                                                                         true, "IIII", "Ctrl+T", nullptr, nullptr);
                                       }));
    const auto text = visibleBounds(ticked, ticked.getBounds());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.getX(), 4);
    juce::Colour strongest;
    // The most opaque pixel within the text's bounds is the one least blended with the background,
    // so it carries the text colour.
    for (int x = text.getX(); x < text.getRight(); ++x)
        for (int y = text.getY(); y < text.getBottom(); ++y)
            if (ticked.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                strongest = ticked.getPixelAt(x, y);
    EXPECT_EQ(strongest.withAlpha(1.0f), juce::Colours::lime); // no tick, no shortcut, the highlighted colour
}

TEST_F(TvrLookAndFeelTest, DialogIconsAndMessagePlacement)
{
    EXPECT_EQ(lookAndFeel.getDialogIcon(0).getBounds(), juce::Rectangle<int>(0, 0, 48, 48));
    EXPECT_EQ(lookAndFeel.getDialogIcon(1).getBounds(), juce::Rectangle<int>(0, 0, 56, 48));
    EXPECT_EQ(lookAndFeel.getDialogIcon(2).getBounds(), juce::Rectangle<int>(0, 0, 48, 48));
    EXPECT_TRUE(lookAndFeel.getDialogIcon(3).isNull());
    EXPECT_TRUE(lookAndFeel.getDialogIcon(-1).isNull());

    tavrin::test::RenderSheet sheet("TvrLookAndFeel");
    juce::AttributedString message;
    message.append("Short message", juce::Font(14.0f), juce::Colours::white);

    for (int kind = 0; kind <= 3; ++kind)
    {
        SCOPED_TRACE(kind);
        juce::Rectangle<float> textArea;
        const auto& image =
            sheet.add("kind " + juce::String(kind),
                      renderWith(300, 80,
                                 [&](juce::Graphics& g)
                                 { textArea = lookAndFeel.drawDialogMessage(g, 300, 80, kind, message); }));

        const auto icon = lookAndFeel.getDialogIcon(kind);
        // This is half the icon width rounded up, so 48 gives 24, 56 gives 28 and a null icon
        // gives 0.
        const float iconWidth = static_cast<float>((icon.getWidth() + 1) / 2);
        // The text starts at 20 plus that half and keeps 300 - 2 x 20 = 260 less it, so for kind 1
        // it starts at x 48 with width 232.
        EXPECT_FLOAT_EQ(textArea.getX(), 20.0f + iconWidth);
        EXPECT_FLOAT_EQ(textArea.getWidth(), 260.0f - iconWidth);
        // The icon, at half size, fills the space left of the text, from (20, 10).
        const auto drawnIcon = visibleBounds(image, {0, 0, static_cast<int>(textArea.getX()), 80});
        // Kind 3 has a null icon, so nothing is drawn left of the text at x 20.
        if (kind == 3)
            EXPECT_TRUE(drawnIcon.isEmpty());
        else
            EXPECT_TRUE(juce::Rectangle<int>(20, 10, icon.getWidth() / 2, icon.getHeight() / 2).contains(drawnIcon) &&
                        drawnIcon.getWidth() >= icon.getWidth() / 2 - 4);
    }
}

TEST_F(TvrLookAndFeelTest, TitleSplitsTheNameAtItsFirstCapital)
{
    struct Case
    {
        juce::String name;
        int lightLength; // the space and the characters before the first capital
    };
    // Counted in characters, not bytes: the two-byte "é" is one character before the capital.
    for (const auto& c : {Case{"Melvora", 1}, Case{juce::CharPointer_UTF8("\xc3\xa9lan Vital"), 6}, Case{"lower", 6}})
    {
        SCOPED_TRACE(c.name);
        const auto layout = tavrin::createTitleLayout("About", c.name);
        ASSERT_EQ(layout.getNumLines(), 1);

        juce::Array<int> lengths;
        juce::StringArray styles;
        for (auto* run : layout.getLine(0).runs)
        {
            lengths.add(run->stringRange.getLength());
            styles.add(run->font.getTypefaceStyle());
        }
        // rest counts the name from its first capital: Melvora gives 7 - 0 = 7, the second name 10
        // - 5 = 5, and lower 5 - 5 = 0, so lower gives only two runs. The leading 5 is the prefix
        // About.
        const int rest = c.name.length() - (c.lightLength - 1);
        EXPECT_EQ(lengths, (rest > 0 ? juce::Array<int>{5, c.lightLength, rest} : juce::Array<int>{5, c.lightLength}));
        EXPECT_EQ(styles[1], "Light");
        EXPECT_EQ(styles[0], "Medium");
    }
}

TEST_F(TvrLookAndFeelTest, InformationBackgroundDrawsLogoTitleFooterAndVersion)
{
    // This holds the product name, version and three locations, and the name also feeds the title
    // layout below.
    const tavrin::ProductInformation information("Melvora", "1.3.0+2007167", "https://example.com/melvora",
                                                 "/opt/Melvora/Manual.pdf", "https://example.com/melvora.pdf");
    tavrin::AppLogoLookAndFeel appLookAndFeel(information);
    EXPECT_EQ(appLookAndFeel.getProductInformation(), information);
    ASSERT_NE(appLookAndFeel.getLogo(), nullptr);
    // The logo's 140 by 56 bounds are halved when drawn, as checked below.
    EXPECT_EQ(appLookAndFeel.getLogo()->getBounds(), juce::Rectangle<int>(0, 0, 140, 56));

    tavrin::UnityBackgroundComponent background(tavrin::createTitleLayout("About", information.productName));
    background.setSize(400, 300);
    tavrin::test::RenderSheet sheet("AppLogoLookAndFeel");

    // The last argument chooses whether the version line is drawn, and the background and
    // look-and-feel are the same for both renders.
    const auto& withVersion = sheet.add(
        "with version",
        renderWith(400, 300, [&](juce::Graphics& g) { appLookAndFeel.drawUnityBackground(g, background, true); }));
    const auto& withoutVersion = sheet.add(
        "without version",
        renderWith(400, 300, [&](juce::Graphics& g) { appLookAndFeel.drawUnityBackground(g, background, false); }));

    // w = 340: the logo at half size in (300, 20, 70, 28), nothing right of it.
    const auto logo = visibleBounds(withVersion, {250, 0, 150, 60});
    // Margins of 30 leave 400 - 60 = 340, so the half-size 70 by 28 logo ends at 30 + 340 = 370
    // and starts at 300.
    EXPECT_TRUE(juce::Rectangle<int>(300, 20, 70, 28).contains(logo));
    // More than 50 pixels wide, so most of the logo is drawn rather than a speck.
    EXPECT_GT(logo.getWidth(), 50);

    // The title from (30, 20); the version only when asked for, at (30, 75).
    EXPECT_FALSE(visibleBounds(withVersion, {30, 20, 200, 25}).isEmpty());
    EXPECT_FALSE(visibleBounds(withVersion, {30, 75, 340, 25}).isEmpty());
    EXPECT_TRUE(visibleBounds(withoutVersion, {30, 75, 340, 25}).isEmpty());

    // Footer at the bottom left, maker's logo at the bottom right, above a line of the medium font.
    EXPECT_FALSE(visibleBounds(withVersion, {30, 230, 100, 50}).isEmpty());
    const auto maker = visibleBounds(withVersion, {200, 150, 200, 150});
    // The maker's logo must stay within the box ending at x 370 and y 266 and must draw something.
    EXPECT_TRUE(juce::Rectangle<int>(269, 225, 101, 41).contains(maker));
    EXPECT_FALSE(maker.isEmpty());
}

} // namespace
