/*
 * Builds damaged VST3 component chunks for the state fuzz test. Every choice comes from one
 * juce::Random seeded at construction, so the same seed and the same order of calls give the same
 * chunks. mutateBytes works on raw blocks, mutateText on the document's text as a plain string,
 * and mutateDocument parses that text and changes its XML tree. privateSection builds a trailing
 * section with the length declared for it, and effectPart wraps text into a document block spoiled
 * by one Poison. Document blocks and JUCE's own private section come from the StateChunks.h
 * helpers, and below lets a caller draw its own choices from the same seeded sequence.
 */
#pragma once

// Damaged component chunks for the state fuzz test, from a seeded generator: byte mutations anywhere in
// a chunk, markup fragments and edits in the document's text, changes to the document's tree, damaged
// or made-up private sections, and effect parts that the effect refuses whatever else they hold.

#include "tests/built-plugin/StateChunks.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace melvora::test
{
// A text that the effect refuses whatever else it holds.
enum class Poison
{
    // Wraps the text in a document block and flips one bit of one of its first four bytes.
    wrongTag,
    // Declares a text length larger than the block holds.
    lengthBeyondTheBlock,
    // Inserts a zero byte somewhere in the text.
    zeroByte,
    // Inserts a 0xFF byte somewhere in the text.
    invalidByte,
    // Renames every occurrence of the root element's name.
    anotherRoot,
    // Pads the text with more than a mebibyte of spaces.
    tooLarge,
    // Not a poison: equals six, the number of kinds above it. effectPart's default case also
    // handles it as tooLarge.
    count
};

// Every choice comes from the seeded generator, so that a run repeats with its seed.
class ChunkMaker
{
public:
    explicit ChunkMaker(juce::int64 seed) : random(seed) {}

    // Returns 0 to n - 1 from the seeded generator.
    int below(int n) { return random.nextInt(n); }

    // 1 to 8 byte mutations anywhere: the document, the zeros, the private section, its length.
    juce::MemoryBlock mutateBytes(juce::MemoryBlock block)
    {
        // Starting n at 1 + below(8) and testing --n runs the body 1 to 8 times. For example,
        // below(8) = 0 gives n = 1, one pass, then n = -1 stops.
        for (int n = 1 + below(8); --n >= 0;)
        {
            // Size and data pointer are read again on every pass, because earlier passes insert,
            // remove or truncate and can move the storage.
            auto size = static_cast<int>(block.getSize());
            auto* bytes = static_cast<juce::uint8*>(block.getData());
            // On an empty block, position 0 still lets the insertions work while the in-place
            // edits skip.
            const int at = size > 0 ? below(size) : 0;
            switch (below(7))
            {
            case 0:
                if (size > 0)
                    bytes[at] ^= static_cast<juce::uint8>(1 << below(8));
                break;
            case 1:
                if (size > 0)
                    bytes[at] = static_cast<juce::uint8>(interestingBytes[below(13)]);
                break;
            case 2:
                // Inserts one byte from the table at at; on an empty block this appends it.
                block.insert(&interestingBytes[below(13)], 1, static_cast<size_t>(at));
                break;
            case 3:
                // Removes 1 to 16 bytes from at; a count running past the end takes only what is
                // there.
                block.removeSection(static_cast<size_t>(at), static_cast<size_t>(1 + below(16)));
                break;
            case 4:
                // Truncates to at, dropping everything from at on. For example, at = 3 leaves 3
                // bytes, and at = 0 empties the block.
                block.setSize(static_cast<size_t>(at));
                break;
            case 5:
            {
                // Copies up to 64 bytes from at, limited to the size - at bytes left. The copy
                // comes first because the insertion below can move the block's storage that bytes
                // points into.
                const juce::MemoryBlock copy(bytes + at, static_cast<size_t>(juce::jmin(size - at, 1 + below(64))));
                // The copy goes anywhere from 0 to size, so it can also land at the very end.
                block.insert(copy.getData(), copy.getSize(), static_cast<size_t>(below(size + 1)));
                break;
            }
            default:
                if (size >= 8)
                {
                    const juce::int64 value = interestingCounts[below(8)];
                    // below(size - 7) keeps the write inside the block: with size = 10 the start
                    // is 0 to 2, so 8 bytes end at most at 10. Either the first 4 or all 8 bytes
                    // of the count's storage are copied.
                    std::memcpy(bytes + below(size - 7), &value, static_cast<size_t>(4 + 4 * below(2)));
                }
            }
        }
        return block;
    }

    // 1 to 6 insertions of markup fragments, deletions, copies and digit changes in the text.
    std::string mutateText(std::string text)
    {
        static const char* const fragments[] = {"<",
                                                ">",
                                                "</",
                                                "/>",
                                                "<?p?>",
                                                "<!--",
                                                "-->",
                                                "<![CDATA[",
                                                "]]>",
                                                "&",
                                                "&#x41;",
                                                "&#65;",
                                                "&amp;",
                                                "\"",
                                                "'",
                                                "=",
                                                "<!DOCTYPE a>",
                                                "<a>",
                                                "</a>",
                                                "<a/<?pi x?>>",
                                                "nan",
                                                "inf",
                                                "1e39",
                                                "-0",
                                                "\xC3\xA9",
                                                "\xC3",
                                                "\xFF",
                                                " ",
                                                "9999999999",
                                                "<melvoraPlugin>",
                                                "</melvoraPlugin>",
                                                "currentValue=\"1\"",
                                                "<>",
                                                "</>",
                                                " =\"1\"",
                                                "\xE9\x9F\xB3\xE9\xAB\x98",
                                                "CurrentValue=\"0\""};
        // Runs 1 to 6 edits, by the same countdown as mutateBytes.
        for (int n = 1 + below(6); --n >= 0;)
        {
            // The position ranges over 0 to size, so edits can also happen at the very end.
            const auto at = static_cast<size_t>(below(static_cast<int>(text.size()) + 1));
            switch (below(4))
            {
            case 0:
                text.insert(at, fragments[below(juce::numElementsInArray(fragments))]);
                break;
            case 1:
                // Erases 1 to 24 characters; std::string::erase stops at the end, and at == size
                // erases nothing.
                text.erase(at, static_cast<size_t>(1 + below(24)));
                break;
            case 2:
                // Copies up to 79 characters from at and inserts them at a second random position.
                text.insert(static_cast<size_t>(below(static_cast<int>(text.size()) + 1)),
                            text.substr(at, static_cast<size_t>(below(80))));
                break;
            default:
            {
                // Changes the first digit at or after at to a random digit; the text stays as it
                // is when no digit follows.
                const auto digit = text.find_first_of("0123456789", at);
                if (digit != std::string::npos)
                    text[digit] = static_cast<char>('0' + below(10));
            }
            }
        }
        return text;
    }

    // Changes to the tree: values out of range, subnormal, huge, long or not numbers, elements
    // removed, copied (with another value), renamed (also to their name in another case), nested and
    // added, attributes named in another case.
    std::string mutateDocument(const std::string& text)
    {
        const auto document = juce::parseXML(text);
        for (int n = 1 + below(6); --n >= 0;)
        {
            // A fresh element is picked on every pass from the tree as it now stands, so an
            // element removed earlier is never picked again.
            auto* element = randomElement(*document);
            // The root has no parent, so the edits that need one (remove, copy, twin, nest) skip
            // it and the root always survives.
            auto* parent = element == document.get() ? nullptr : findParent(*document, *element);
            // The case labels are out of order; default covers case 5, the nesting.
            switch (below(9))
            {
            case 0:
                element->setAttribute("currentValue", value());
                break;
            case 6:
                element->setTagName(caseTurned(element->getTagName()));
                break;
            case 7:
                element->setAttribute(caseTurned("currentValue"), value());
                break;
            case 8:
                if (parent != nullptr)
                {
                    // A twin is a deep copy of the element with another currentValue, added as the
                    // parent's last child.
                    auto* twin = new juce::XmlElement(*element);
                    twin->setAttribute("currentValue", value());
                    parent->addChildElement(twin);
                }
                break;
            case 1:
                if (parent != nullptr)
                    parent->removeChildElement(element, true);
                break;
            case 2:
                if (parent != nullptr)
                    parent->addChildElement(new juce::XmlElement(*element));
                break;
            case 3:
                // Renames the element to the tag of another randomly picked element, which may be
                // the element itself.
                element->setTagName(randomElement(*document)->getTagName());
                break;
            case 4:
                // Adds an element the effect does not know, with a value.
                element->createNewChildElement("Future")->setAttribute("currentValue", "1");
                break;
            default:
                if (parent != nullptr)
                {
                    auto* wrapper = new juce::XmlElement(*element);
                    auto* outer = new juce::XmlElement("Nest");
                    outer->addChildElement(wrapper);
                    // The original element is replaced, at its place among its parent's children,
                    // by a Nest element holding a copy of it.
                    parent->replaceChildElement(element, outer);
                }
            }
        }
        // The tree is written back on a single line, so text-based edits afterwards are not spread
        // over line breaks.
        return document->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
    }

    // A private section and the length declared for it: JUCE's own, one with huge counts or
    // lengths inside, or random bytes, declared truly or not.
    std::pair<juce::MemoryBlock, juce::int64> privateSection()
    {
        juce::MemoryBlock section;
        // Four kinds, chosen evenly: JUCE's own section, a forged one with large counts, a damaged
        // ValueTree, and random bytes.
        switch (below(4))
        {
        case 0:
            // JUCE's own section with Bypass randomly on or off.
            section = chunks::privateSection(below(2) == 0);
            break;
        case 1:
        {
            juce::MemoryOutputStream out;
            // The identifier is written with its terminating zero, then three counts from the
            // table and one more byte from 0 to 9.
            out.write(chunks::privateIdentifier.c_str(), chunks::privateIdentifier.size() + 1);
            for (int i = 0; i < 3; ++i)
                writeCount(out, interestingCounts[below(8)]);
            out.writeByte(static_cast<char>(below(10)));
            section = out.getMemoryBlock();
            break;
        }
        case 2:
        {
            juce::ValueTree tree(chunks::privateIdentifier.c_str());
            // Bypass gets a value of a type that a JUCE-written section would not give it.
            tree.setProperty("Bypass", randomVar(), nullptr);
            // Adds 0 to 2 empty children by the same countdown.
            for (int i = below(3); --i >= 0;)
                tree.appendChild(juce::ValueTree("Child"), nullptr);
            juce::MemoryOutputStream out;
            tree.writeToStream(out);
            // The tree is written in JUCE's stream form, then damaged byte by byte.
            section = mutateBytes(out.getMemoryBlock());
            break;
        }
        default:
            // 0 to 63 random bytes.
            section.setSize(static_cast<size_t>(below(64)));
            random.fillBitsRandomly(section.getData(), section.getSize());
        }
        // One time in three the declared length is a count from the table, otherwise the section's
        // true size.
        const auto declared = below(3) == 0 ? interestingCounts[below(8)] : static_cast<juce::int64>(section.getSize());
        return {section, declared};
    }

    // Builds the effect's document block from text, then spoils it in the way poison names.
    juce::MemoryBlock effectPart(const std::string& text, Poison poison)
    {
        switch (poison)
        {
        case Poison::wrongTag:
        {
            auto block = chunks::documentBlock(text);
            // The first four bytes are the block's tag; XOR with 0x20 changes exactly one bit of
            // one of them.
            static_cast<char*>(block.getData())[below(4)] ^= 0x20;
            return block;
        }
        case Poison::lengthBeyondTheBlock:
        {
            auto block = chunks::documentBlock(text);
            // The declared length is the whole block's size plus 0 to 999, which is always more
            // than the text that follows the 8-byte header.
            const auto beyond = static_cast<juce::uint32>(block.getSize()) + static_cast<juce::uint32>(below(1000));
            // The length field sits at bytes 4 to 7, just after the tag.
            std::memcpy(static_cast<char*>(block.getData()) + 4, &beyond, 4);
            block.setSize(block.getSize() - 1); // no closing zero: the length covers the zeros behind
            return block;
        }
        case Poison::zeroByte:
            return chunks::documentBlock(inserted(text, std::string(1, '\0')));
        case Poison::invalidByte:
            return chunks::documentBlock(inserted(text, "\xFF"));
        case Poison::anotherRoot:
        {
            auto other = text;
            for (auto at = other.find("melvoraPlugin"); at != std::string::npos; at = other.find("melvoraPlugin", at))
                other.replace(at, 13, "otherPlugin");
            return chunks::documentBlock(other);
        }
        default:
            // 1 << 20 is 1048576, so the padding is 1048576 to 1049575 spaces.
            return chunks::documentBlock(text + std::string((1 << 20) + below(1000), ' '));
        }
    }

private:
    // Returns a value for a currentValue attribute: out of range, subnormal, huge, not a number,
    // empty or non-ASCII.
    juce::String value()
    {
        // Two adjacent literals in this list join into a single entry, so it has one entry fewer
        // than its lines.
        static const char* const values[] = {"nan",
                                             "inf",
                                             "-inf",
                                             "1e39",
                                             "-1",
                                             "12",
                                             "11",
                                             "0",
                                             "100.0",
                                             "150.1",
                                             "-24.5",
                                             "3.4e38",
                                             "",
                                             " 5",
                                             "0x10",
                                             "2147483648",
                                             "-50",
                                             "50.0001",
                                             "1",
                                             "1e-45",
                                             "4.9e-324",
                                             "-1e-310",
                                             "1e308",
                                             "1e309",
                                             "-0",
                                             "Gr\xC3\xB6\xC3\x9F"
                                             "e",
                                             "\xE9\x9F\xB3"};
        // One time in eight the value is 256 to 4255 sevens.
        if (below(8) == 0)
            return juce::String::repeatedString("7", 256 + below(4000));
        return juce::String::fromUTF8(values[below(juce::numElementsInArray(values))]);
    }

    // The text with one letter's case turned, or all of it.
    juce::String caseTurned(const juce::String& text)
    {
        if (text.isEmpty() || below(2) == 0)
            return text.toUpperCase() != text ? text.toUpperCase() : text.toLowerCase();
        const int at = below(text.length());
        const auto letter = text.substring(at, at + 1);
        // A character without case, such as a digit, stays the same, so the text can come back
        // unchanged.
        const auto turned = letter.toUpperCase() != letter ? letter.toUpperCase() : letter.toLowerCase();
        return text.substring(0, at) + turned + text.substring(at + 1);
    }

    // Single bytes used for overwrites and insertions in mutateBytes; 13 entries, matching
    // below(13).
    static inline const char interestingBytes[] = {
        0, 1, 0x7f, static_cast<char>(0x80), static_cast<char>(0xff), '<', '>', '?', '&', '"', '/', '!', ';'};
    // Eight counts, matching below(8), used for overwrites, forged sections and declared lengths.
    static inline const juce::int64 interestingCounts[] = {
        0, 1, -1, 23, 0x7fffffff, 0x80000000LL, 0xffffffffLL, 0x7fffffffffffffffLL};

    // Inserts what at a random position from 0 to the text's size.
    std::string inserted(std::string text, const std::string& what)
    {
        text.insert(static_cast<size_t>(below(static_cast<int>(text.size()) + 1)), what);
        return text;
    }

    // InputStream::readCompressedInt's form.
    static void writeCount(juce::MemoryOutputStream& out, juce::int64 value)
    {
        // The magnitude is kept in 32 bits: values whose magnitude needs more bits keep only their
        // low 32.
        const auto magnitude = static_cast<juce::uint32>(value < 0 ? -value : value);
        // One size byte: 4, for four bytes to follow, with 0x80 added for a negative value. For
        // example, -1 writes 0x84 and then 1 as a 4-byte int.
        out.writeByte(static_cast<char>(4 | (value < 0 ? 0x80 : 0)));
        out.writeInt(static_cast<int>(magnitude));
    }

    juce::var randomVar()
    {
        switch (below(6))
        {
        case 0:
            // A bool, picked at random.
            return below(2) == 0;
        case 1:
            // An int of -1, 0 or 1.
            return below(3) - 1;
        case 2:
            return std::nan("");
        case 3:
            return "text";
        case 4:
            // A binary block of 0 to 7 bytes.
            return juce::var(juce::MemoryBlock(static_cast<size_t>(below(8))));
        default:
            return juce::Array<juce::var>{1, "a", 2.5};
        }
    }

    juce::XmlElement* randomElement(juce::XmlElement& root)
    {
        // Breadth-first: the list grows while it is read, so every descendant of the root is
        // reached. The index is used instead of an iterator because push_back can reallocate.
        std::vector<juce::XmlElement*> all{&root};
        for (size_t i = 0; i < all.size(); ++i)
            for (auto* child : all[i]->getChildIterator())
                all.push_back(child);
        // Every element, the root included, is equally likely.
        return all[static_cast<size_t>(below(static_cast<int>(all.size())))];
    }

    // Depth-first search; returns nullptr for the root itself or for an element not in the tree.
    static juce::XmlElement* findParent(juce::XmlElement& root, const juce::XmlElement& element)
    {
        for (auto* child : root.getChildIterator())
        {
            if (child == &element)
                return &root;
            if (auto* found = findParent(*child, element))
                return found;
        }
        return nullptr;
    }

    // The single source of every choice.
    juce::Random random;
};

} // namespace melvora::test
