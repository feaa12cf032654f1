#include "plugin/settings/DocumentScreen.h"

#include "tests/support/HangWatchdog.h"
#include "tests/support/MarkupText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
using namespace tavrin::melvora;
using melvora::test::nestedElements;
using melvora::test::repeated;

// Random trees of everything the framework's writer must escape: markup characters, quotes, control
// characters, characters of two to four bytes.
class RandomTrees
{
public:
    explicit RandomTrees(juce::int64 seed) : random(seed) {}

    std::unique_ptr<juce::XmlElement> next(int depthLeft)
    {
        static const char* const names[] = {"a", "Preset", "MapPoint11", "x-y", "n.s", "ns:tag", "_u"};
        auto element = std::make_unique<juce::XmlElement>(names[random.nextInt(7)]);

        for (int i = random.nextInt(4); --i >= 0;)
            element->setAttribute(juce::String(names[random.nextInt(7)]) + juce::String(i), text());

        // Bushy near the leaves, a single line further up, so that deep trees stay small.
        const int children = depthLeft <= 1 ? 0 : depthLeft > 5 ? 1 : random.nextInt(4);

        for (int i = children; --i >= 0;)
            element->addChildElement(next(depthLeft - 1).release());

        // Text last: the framework's single-line writer crashes on an element with children that
        // follows text.
        if (random.nextInt(3) == 0)
            element->addTextElement("t" + text());

        return element;
    }

private:
    juce::String text()
    {
        // No carriage return: the parser reads it as a line feed in text, so the tree would differ.
        static const juce::juce_wchar characters[] = {'a', ' ', '<', '>',  '&',  '"',  '\'', '/',    '?',    '!',
                                                      '=', ';', '#', '\t', '\n', 0x01, 0xE9, 0x4E2D, 0x1F600};
        juce::String s;

        for (int i = random.nextInt(12); --i >= 0;)
            s << juce::String::charToString(characters[random.nextInt(juce::numElementsInArray(characters))]);

        return s;
    }

    juce::Random random;
};

std::string_view bytesOf(const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

TEST(DocumentScreen, EveryDocumentTheFrameworkWritesPassesAndParsesBack)
{
    RandomTrees trees(20261213);

    for (int n = 0; n < 400; ++n)
    {
        // The deepest ones leave room for the settings file's two levels around them.
        const auto tree = trees.next(n < 10 ? maxDocumentDepth - 2 : 1 + n % 5);
        const auto singleLine = tree->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto withHeader = tree->toString();
        SCOPED_TRACE(singleLine.toStdString());

        EXPECT_EQ(screenDocument(bytesOf(withHeader)), DocumentVerdict::accepted);
        const auto parsed = parseScreenedXml(singleLine);
        ASSERT_NE(parsed, nullptr);
        EXPECT_TRUE(parsed->isEquivalentTo(tree.get(), false));

        // As the settings file keeps it, both as XML and as a value inside the binary forms.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        const auto file = juce::File::createTempFile("settings");
        {
            juce::PropertiesFile settings(file, options);
            settings.setValue("tree", tree.get());
            ASSERT_TRUE(settings.save());
            const auto stored = parseScreenedXml(settings.getValue("tree"));
            ASSERT_NE(stored, nullptr);
            EXPECT_TRUE(stored->isEquivalentTo(tree.get(), false));
        }
        juce::MemoryBlock written;
        ASSERT_TRUE(file.loadFileAsData(written));
        file.deleteFile();
        EXPECT_EQ(screenDocument({static_cast<const char*>(written.getData()), written.getSize()}),
                  DocumentVerdict::accepted);
    }
}

TEST(DocumentScreen, RefusesWhatTheParserCannotReadSafely)
{
    const std::string atTheLimit = "<a>" + std::string(maxDocumentBytes - 7, ' ') + "</a>";
    const struct
    {
        const char* name;
        std::string text;
        DocumentVerdict verdict;
    } cases[] = {
        // The parser skips the instruction, steps back before it and skips it again, for ever.
        {"a processing instruction in an element", "<melvoraPlugin><?p?>x</melvoraPlugin>",
         DocumentVerdict::processingInstruction},
        {"a processing instruction inside a tag", "<a/<?pi x?>>", DocumentVerdict::malformed},
        {"a processing instruction before the root", "<?xml version=\"1.0\"?><?p?><a/>",
         DocumentVerdict::processingInstruction},
        {"a second declaration", "<?xml version=\"1.0\"?><a><?xml version=\"1.0\"?></a>",
         DocumentVerdict::processingInstruction},
        {"a declaration without its end", "<?xml version=\"1.0\"<a/>", DocumentVerdict::malformed},
        // Each expansion doubles.
        {"a document type", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>", DocumentVerdict::documentType},
        {"a hexadecimal reference", "<a>&#x41;</a>", DocumentVerdict::unknownReference},
        {"a hexadecimal reference cut short", "<a>&#x4", DocumentVerdict::unknownReference},
        {"an entity", "<a b=\"&e;\"/>", DocumentVerdict::unknownReference},
        {"markup as an entity's name", "<a>&<b><b><b>;</a>", DocumentVerdict::unknownReference},
        {"a reference beyond the last character", "<a>&#1114112;</a>", DocumentVerdict::unknownReference},
        {"a reference to zero", "<a>&#0;</a>", DocumentVerdict::unknownReference},
        {"a character cut short", "<a>\xC3</a>", DocumentVerdict::notText},
        {"a zero byte", std::string("<a>\0</a>", 8), DocumentVerdict::notText},
        {"nested one level too deep", nestedElements(maxDocumentDepth + 1), DocumentVerdict::tooDeep},
        {"one byte over the limit", "<a> " + atTheLimit.substr(3), DocumentVerdict::tooLarge},
        {"20 MB", "<a>" + std::string(20 << 20, ' ') + "</a>", DocumentVerdict::tooLarge},
        {"a comment cut short", "<a><!-- x</a>", DocumentVerdict::malformed},
        {"a quote cut short", "<a b=\"x></a>", DocumentVerdict::malformed},
        {"an attribute without a value", "<a b><c/></a>", DocumentVerdict::malformed},
        {"a closing tag without an element", "</a>", DocumentVerdict::malformed},
        // The parser copies the value it holds at every reference: seconds for 1 MiB.
        {"an attribute of 1 MiB of references", "<a b=\"" + repeated("&amp;", (maxDocumentBytes - 8) / 5) + "\"/>",
         DocumentVerdict::denseReferences},
        {"references after 64 kB of an attribute",
         "<a b=\"" + std::string(1 << 16, 'x') + repeated("&#1;", 1100) + "\"/>", DocumentVerdict::denseReferences},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenDocument(c.text), c.verdict);
        EXPECT_EQ(parseScreenedXml(std::string_view(c.text)), nullptr);
    }
}

TEST(DocumentScreen, AcceptsWhatLooksDangerousOnlyWhereTheParserSkipsIt)
{
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"the limit", "<a>" + std::string(maxDocumentBytes - 7, ' ') + "</a>"},
        {"the deepest nesting", nestedElements(maxDocumentDepth)},
        {"a byte-order mark and a declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>"},
        {"instructions in a comment and a CDATA section", "<a><!-- <?p?> <!DOCTYPE --><![CDATA[<?p?>&#x4]]>x</a>"},
        {"markup characters in quotes", "<a b='<?p?>' c=\"</a>\"/>"},
        {"every named reference and the last character", "<a>&amp;&lt;&gt;&quot;&apos;&#1114111;</a>"},
        {"a closing tag with white space", "<a><b></b ></a>"},
        // Text grows in a buffer of its own: references there cost nothing extra.
        {"text of 1 MiB of references", "<a>" + repeated("&amp;", (maxDocumentBytes - 7) / 5) + "</a>"},
        {"a thousand names of a hundred references each",
         "<a>" + repeated("<p Name=\"" + repeated("&#12354;", 100) + "\"/>", 1000) + "</a>"},
    };

    // Each text also goes to the framework's parser: a hang there must fail the test, not stall it.
    melvora::test::HangWatchdog watchdog;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenDocument(c.text), DocumentVerdict::accepted);
        watchdog.arm(c.name, std::chrono::seconds(60));
        EXPECT_NE(parseScreenedXml(std::string_view(c.text)), nullptr);
        watchdog.disarm();
    }
}
} // namespace
