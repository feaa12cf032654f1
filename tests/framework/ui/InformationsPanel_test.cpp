/*
 * Tests the information panel's layout and buttons, the routines that open a local document or a
 * web page, and the system information record. Every launch goes through the replaceable
 * processLauncher. The recorder swaps it for one that stores the arguments and returns a chosen
 * result, so buttons can be clicked without starting anything. The panel is created on the heap
 * and deletes itself when closed; tests hold it through a SafePointer and wait for that to turn
 * null. Product information given to the look-and-feel supplies the manual path and the web
 * addresses that the buttons use.
 */
#include "framework/ui/DocumentOpener.h"
#include "framework/ui/InformationsPanel.h"
#include "framework/ui/SystemInformation.h"
#include "framework/ui/TvrLookAndFeel.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"

#include <vector>

namespace
{
// The exact argument list expected for one launch: the opener program and a single argument.
juce::StringArray openerCall(const juce::String& argument)
{
    juce::StringArray call;
    call.add("xdg-open");
    call.add(argument);
    return call;
}

// Records every launch instead of opening anything.
struct LaunchRecorder
{
    LaunchRecorder()
    {
        // Replaces the global launcher; the destructor puts the real launcher back, so later tests
        // start programs normally again.
        tavrin::processLauncher = [this](const juce::StringArray& arguments)
        {
            launches.push_back(arguments);
            return succeed;
        };
    }
    ~LaunchRecorder() { tavrin::processLauncher = &tavrin::launchWithoutShell; }

    std::vector<juce::StringArray> launches;
    bool succeed = true;
};

class InformationsPanelTest : public tavrin::test::DesktopFixture
{
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        lookAndFeel.setProductInformation({"Melvora", "1.3.0+2007167", "https://example.org/Melvora",
                                           manual.getFile().getFullPathName(), "https://example.org/manual.pdf"});
        // The temporary file is given content, so the manual path names an existing regular file.
        manual.getFile().replaceWithText("%PDF-1.4");
    }

    juce::Component::SafePointer<tavrin::InformationsPanel> showPanel()
    {
        // Created with new because the panel deletes itself when it closes; the returned
        // SafePointer turns null once that happens.
        auto* panel = new tavrin::InformationsPanel("Melvora", "1.3.0", &owner);
        panel->show();
        dispatchPending();
        return panel;
    }

    juce::TemporaryFile manual{".pdf"};
    tavrin::test::LookedWindow desktop{{50, 50, 500, 400}};
    tavrin::tvrLookAndFeel& lookAndFeel = desktop.lookAndFeel;
    juce::Component& owner = desktop.window;
    LaunchRecorder recorder;
};

TEST_F(InformationsPanelTest, ButtonsSitWhereTheHeightLeavesRoom)
{
    auto panel = showPanel();
    // The 300 by 300 panel sits at (100, 50), the centre of the 500 by 400 window: (500 − 300) / 2
    // and (400 − 300) / 2.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(100, 50, 300, 300));
    const juce::TextButton* buttons[] = {&panel->getUserGuideButton(), &panel->getWebPageButton(),
                                         &panel->getCopySystemInfoButton(), &panel->getCloseButton()};
    const int expectedY[] = {110, 132, 154, 177};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->getBounds(), juce::Rectangle<int>(30, expectedY[i], 240, 21)) << i;

    // Taller: each of the first three is centred in a quarter of (height - 210).
    panel->setSize(300, 410);
    // At height 410, (410 − 210) / 4 = 50, and a 21-pixel button centred in 50 starts 14 lower, at
    // 124.
    EXPECT_EQ(panel->getUserGuideButton().getY(), 110 + (50 - 21) / 2);
    // The close button sits in the fourth such slot, 150 below the first, at 274.
    EXPECT_EQ(panel->getCloseButton().getY(), 110 + 150 + (50 - 21) / 2);

    tavrin::test::RenderSheet sheet("InformationsPanel");
    panel->setSize(300, 300);
    sheet.add("about", tavrin::test::renderComponent(*panel));
    panel->close();
    EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
}

TEST_F(InformationsPanelTest, TheManualAndTheWebPageOpenWithOneArgumentAndNoShell)
{
    auto panel = showPanel();
    panel->getUserGuideButton().triggerClick();
    ASSERT_TRUE(runUntil([&] { return panel == nullptr; })) << "a launched manual closes the panel";
    ASSERT_EQ(recorder.launches.size(), 1u);
    // The manual path reaches the opener as one argument.
    EXPECT_EQ(recorder.launches[0], openerCall(manual.getFile().getFullPathName()));

    // With no product information, the web button falls back to the panel's default address.
    lookAndFeel.setProductInformation({});
    panel = showPanel();
    panel->getWebPageButton().triggerClick();
    ASSERT_TRUE(runUntil([&] { return panel == nullptr; }));
    ASSERT_EQ(recorder.launches.size(), 2u);
    EXPECT_EQ(recorder.launches[1], openerCall(tavrin::InformationsPanel::defaultProductWebAddress));
}

TEST_F(InformationsPanelTest, AMissingManualOffersItsWebAddress)
{
    lookAndFeel.setProductInformation(
        {"Melvora", "1.3.0", {}, "/nonexistent/Melvora Manual.pdf", "https://example.org/manual.pdf"});
    auto panel = showPanel();
    panel->getUserGuideButton().triggerClick();
    dispatchPending();
    // The manual file does not exist, so nothing is launched; instead a dialog offers the manual's
    // web address.
    EXPECT_TRUE(recorder.launches.empty());
    auto* dialog = panel->getManualFailureDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getButtons().size(), 2);

    dialog->getButtons()[1]->triggerClick(); // Cancel: the panel stays
    EXPECT_TRUE(runUntilIdle());
    EXPECT_NE(panel, nullptr);

    panel->getUserGuideButton().triggerClick();
    dispatchPending();
    panel->getManualFailureDialog()->getButtons()[0]->triggerClick(); // Open website
    ASSERT_TRUE(runUntil([&] { return panel == nullptr; }));
    ASSERT_EQ(recorder.launches.size(), 1u);
    EXPECT_EQ(recorder.launches[0], openerCall("https://example.org/manual.pdf"));
}

TEST(DocumentOpener, RefusesWhatIsNotARegularFileOrAnHttpsAddress)
{
    LaunchRecorder recorder;
    // An empty path, a directory and a device file: none of them is a regular file.
    EXPECT_FALSE(tavrin::openLocalDocument({}));
    EXPECT_FALSE(tavrin::openLocalDocument("/tmp"));
    EXPECT_FALSE(tavrin::openLocalDocument("/dev/null"));
    // Plain http, other schemes, a space inside the address and an option-like word are all
    // refused before any launch.
    EXPECT_FALSE(tavrin::openWebPage("http://example.org"));
    EXPECT_FALSE(tavrin::openWebPage("file:///etc/passwd"));
    EXPECT_FALSE(tavrin::openWebPage("https://example.org/a b"));
    EXPECT_FALSE(tavrin::openWebPage("--help"));
    EXPECT_TRUE(recorder.launches.empty());

    recorder.succeed = false;
    // An https address containing shell characters passes the checks and is launched as one
    // argument; when the launcher reports failure, openWebPage returns false.
    EXPECT_FALSE(tavrin::openWebPage("https://example.org/$(id);x"));
    ASSERT_EQ(recorder.launches.size(), 1u);
    EXPECT_EQ(recorder.launches[0].size(), 2) << "the address stays one argument";
}

// A shell would split "x;false" into two commands and report the failure of the second.
TEST(DocumentOpener, TheLauncherStartsTheProgramWithoutAShell)
{
    const auto launch = [](std::initializer_list<const char*> words)
    { return tavrin::launchWithoutShell(juce::StringArray(words)); };
    // The test program given one non-empty argument succeeds, whereas a shell would run false as a
    // second command and fail.
    EXPECT_TRUE(launch({"test", "x;false"}));
    // Without a shell, $(false) is a literal non-empty string rather than a command substitution.
    EXPECT_TRUE(launch({"test", "$(false)"}));
    EXPECT_FALSE(launch({"false"}));
    // A program that cannot be started counts as a failure.
    EXPECT_FALSE(launch({"/nonexistent/opener", "x"}));
}

TEST(SystemInformation, AttributesComeInTheirOrder)
{
    const auto names = [](const juce::String& xml)
    {
        juce::StringArray found;
        const auto element = juce::parseXML(xml);
        for (int i = 0; element != nullptr && i < element->getNumAttributes(); ++i)
            found.add(element->getAttributeName(i));
        return found;
    };
    const juce::StringArray common{"JuceVersion", "OSType",       "OSBuild",     "CPUVendor",      "NumCPUs",
                                   "CPUSpeed",    "ProductBuild", "ProductName", "ProductVersion", "ProductWrapper"};

    auto withoutProcessor = common;
    withoutProcessor.addArray({"HostType", "HostPath"});
    // With no processor, HostType and HostPath follow the common attributes.
    const auto xml = tavrin::createSystemInfoXml({"Melvora", "1.3.0"}, nullptr);
    EXPECT_EQ(names(xml), withoutProcessor);
    // The record opens with the XML header and a blank line, both with CRLF endings, and then the
    // root element.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SystemInfo "));

    const auto element = juce::parseXML(xml);
    EXPECT_EQ(element->getStringAttribute("CPUVendor").length(), 12);
    // With no processor given, the wrapper is reported as Plugin.
    EXPECT_EQ(element->getStringAttribute("ProductWrapper"), "Plugin");
    EXPECT_EQ(element->getStringAttribute("ProductBuild"), "x64");
    EXPECT_EQ(element->getIntAttribute("NumCPUs"), juce::SystemStats::getNumCpus());
    EXPECT_EQ(element->getStringAttribute("ProductName"), "Melvora");
}

TEST(SystemInformation, NamesTheDistributionAndTheWrapper)
{
    // PRETTY_NAME wins over NAME and its quotes are dropped; comment lines are skipped, an
    // unquoted NAME is used when there is no PRETTY_NAME, and with neither the result is empty.
    EXPECT_EQ(tavrin::operatingSystemNameFromOsRelease(
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(tavrin::operatingSystemNameFromOsRelease("# comment\nNAME=Arch\n"), "Arch");
    EXPECT_EQ(tavrin::operatingSystemNameFromOsRelease("ID=x\n"), "");

    EXPECT_EQ(tavrin::getWrapperTypeName(juce::AudioProcessor::wrapperType_VST3), "VST3");
    EXPECT_EQ(tavrin::getWrapperTypeName(juce::AudioProcessor::wrapperType_AAX), "AAX");
    EXPECT_EQ(tavrin::getWrapperTypeName(juce::AudioProcessor::wrapperType_Standalone), "Standalone");
}

TEST_F(InformationsPanelTest, TheClipboardHoldsTheRecordAfterCopying)
{
    // Copying returns true, after which the clipboard holds exactly the XML built from the same
    // information.
    ASSERT_TRUE(tavrin::copySystemInfoToClipboard({"Melvora", "1.3.0"}, nullptr));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(),
              tavrin::createSystemInfoXml({"Melvora", "1.3.0"}, nullptr));
}

} // namespace
