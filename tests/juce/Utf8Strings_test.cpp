// Every way that juce_String.cpp has of making a juce::String from UTF-8 bytes (appending with a
// character limit is a template of juce_String.h, left as Debian has it), fed bytes of every kind:
// the string holds each valid character as it was and each other byte as U+FFFD, and never reads or
// writes outside the bytes it was given or the buffer it made (AddressSanitizer watches both: the bytes are handed over
// in a heap block of exactly the size the form may read).

#include "tests/juce/Utf8Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace melvora::test
{
namespace
{
struct Form
{
    const char* name;
    // Handed the bytes followed by a zero byte; otherwise the bytes alone, with their count.
    bool terminated;
    std::size_t maxChars;
    juce::String (*make)(const char* bytes, std::size_t size);
    // One form of each way of reading the bytes (up to a zero byte, up to a length, up to a number
    // of characters, appended): the forms run on every string of three bytes.
    bool readsItsOwnWay;
    // What the string held before the bytes were appended.
    std::string_view prefix = {};
};

const Form forms[] = {
    {"String (CharPointer_UTF8)", true, noLimit,
     [](const char* b, std::size_t) { return juce::String(juce::CharPointer_UTF8(b)); }, true},
    {"String (StringRef)", true, noLimit, [](const char* b, std::size_t) { return juce::String(juce::StringRef(b)); },
     false},
    {"String::fromUTF8", true, noLimit, [](const char* b, std::size_t) { return juce::String::fromUTF8(b); }, false},
    {"String::fromUTF8 with a length", false, noLimit,
     [](const char* b, std::size_t n) { return juce::String::fromUTF8(b, static_cast<int>(n)); }, true},
    {"String (CharPointer_UTF8 start, end)", false, noLimit,
     [](const char* b, std::size_t n)
     { return juce::String(juce::CharPointer_UTF8(b), juce::CharPointer_UTF8(b + n)); },
     false},
    {"String (CharPointer_UTF8, 2 characters)", true, 2,
     [](const char* b, std::size_t) { return juce::String(juce::CharPointer_UTF8(b), std::size_t{2}); }, true},
    {"String (CharPointer_UTF8, 1000 characters)", true, 1000,
     [](const char* b, std::size_t) { return juce::String(juce::CharPointer_UTF8(b), std::size_t{1000}); }, false},
    {"String (std::string)", false, noLimit,
     [](const char* b, std::size_t n) { return juce::String(std::string(b, n)); }, false},
    {"String += const char*", true, noLimit,
     [](const char* b, std::size_t)
     {
         juce::String s("x");
         s += b;
         return s;
     },
     true, "x"},
};

// Runs many inputs through every form and reports, per form, how many came out wrong and the first
// (when it goes out of scope, at the end of the test).
class EveryForm
{
public:
    void check(std::string_view bytes, bool eachReadingOnce = false)
    {
        const auto whole = expectedText(bytes);
        for (std::size_t f = 0; f < std::size(forms); ++f)
        {
            if (eachReadingOnce && !forms[f].readsItsOwnWay)
                continue;
            const auto limit = forms[f].maxChars;
            note(f, bytes, madeWrongly(f, bytes, limit < whole.characters ? expectedText(bytes, limit) : whole));
        }
    }

    // For valid UTF-8 made of `characters` (the offsets where each starts): the first characters
    // of the input's own bytes, never a text computed from them.
    void checkValid(std::string_view bytes, const std::vector<std::size_t>& characters)
    {
        for (std::size_t f = 0; f < std::size(forms); ++f)
        {
            const auto count = std::min(characters.size(), forms[f].maxChars);
            const auto end = count < characters.size() ? characters[count] : bytes.size();
            note(f, bytes, madeWrongly(f, bytes, {std::string(bytes.substr(0, end)), count}));
        }
    }

    ~EveryForm()
    {
        for (std::size_t f = 0; f < std::size(forms); ++f)
            EXPECT_EQ(failures[f], 0u) << forms[f].name << ", first: " << firstFailure[f];
    }

private:
    // What is wrong with the string form `f` makes of `bytes` when it should hold `expected`; empty
    // when nothing is. The bytes go in a heap block of exactly the size the form may read.
    std::string madeWrongly(std::size_t f, std::string_view bytes, Utf8Text expected)
    {
        const auto& form = forms[f];
        const auto size = bytes.size() + (form.terminated ? 1 : 0);
        if (blockSizes[f] != size)
            blocks[f].reset(new char[size]), blockSizes[f] = size;
        std::copy(bytes.begin(), bytes.end(), blocks[f].get());
        if (form.terminated)
            blocks[f][bytes.size()] = 0;
        expected.bytes.insert(0, form.prefix);
        expected.characters += form.prefix.size();
        return disagreement(form.make(blocks[f].get(), bytes.size()), expected);
    }

    void note(std::size_t f, std::string_view bytes, const std::string& wrong)
    {
        if (!wrong.empty() && failures[f]++ == 0)
            firstFailure[f].append("'").append(hex(bytes)).append("' ").append(wrong);
    }

    std::unique_ptr<char[]> blocks[std::size(forms)];
    std::size_t blockSizes[std::size(forms)] = {};
    std::size_t failures[std::size(forms)] = {};
    std::string firstFailure[std::size(forms)];
};

// Strings of three bytes go through one form of each way of reading, the shorter ones through all.
TEST(Utf8Strings, EveryStringOfOneTwoAndThreeBytes)
{
    EveryForm every;
    char bytes[3];
    for (int a = 0; a < 256; ++a)
    {
        bytes[0] = static_cast<char>(a);
        every.check({bytes, 1});
        for (int b = 0; b < 256; ++b)
        {
            bytes[1] = static_cast<char>(b);
            every.check({bytes, 2});
            for (int c = 0; c < 256; ++c)
            {
                bytes[2] = static_cast<char>(c);
                every.check({bytes, 3}, true);
            }
        }
    }
}

// A lead byte followed by bytes that do not continue it: JUCE's own decoder reads such a lead as a
// zero character, so it counted nothing past it while the copy went on.
TEST(Utf8Strings, EveryLeadByteFollowedBy120BytesThatDoNotContinueIt)
{
    EveryForm every;
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (const std::string_view cutShortBy : {"", "\x80", "\xA0\x80", "\x90\x80\x80"})
            for (const char filler : {'a', '\xC3', '\xE0', '\xFF', '\x7F'})
                every.check(std::string(1, static_cast<char>(lead)) + std::string(cutShortBy) +
                            std::string(120, filler));
}

TEST(Utf8Strings, RandomStringsOfAnyBytes)
{
    std::mt19937 random(69);
    // Half the bytes from anywhere, half from the bytes that start, continue or end a sequence.
    constexpr unsigned char telling[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
    EveryForm every;
    for (int i = 0; i < 20000; ++i)
    {
        std::string bytes(std::uniform_int_distribution<std::size_t>(1, 400)(random), '\0');
        for (auto& byte : bytes)
            byte = static_cast<char>(random() % 2 != 0 ? random() % 256 : telling[random() % std::size(telling)]);
        every.check(bytes);
    }
}

// Valid UTF-8 of `codePoints`, with the offset where each character starts.
std::string encoded(const std::vector<char32_t>& codePoints, std::vector<std::size_t>& starts)
{
    std::string bytes;
    for (const auto c : codePoints)
    {
        starts.push_back(bytes.size());
        if (c < 0x80)
            bytes += static_cast<char>(c);
        else if (c < 0x800)
            bytes += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                      static_cast<char>(0x80 | (c & 0x3F))};
        else
            bytes += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                      static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return bytes;
}

TEST(Utf8Strings, ValidUtf8KeepsItsBytes)
{
    const std::vector<std::vector<char32_t>> table = {
        {U'a'},
        {0x7F, 0x80, 0x7FF, 0x800},
        {0xD7FF, 0xE000, 0xFFFD, 0xFEFF, 0xFFFF},
        {0x10000, 0x1F3B5, 0x10FFFF},
        {U'M', U'e', U'l', U'o', U'd', 0xED, U'a', U' ', 0x97F3, 0x697D, U' ', 0x1F3BC},
        {U'/', U'h', U'o', U'm', U'e', U'/', U'a', U'n', U'n', U'e', U'/', U'c', U'a', U'f', 0xE9},
    };
    EveryForm every;
    for (const auto& codePoints : table)
    {
        std::vector<std::size_t> starts;
        const auto bytes = encoded(codePoints, starts);
        every.checkValid(bytes, starts);
    }

    std::mt19937 random(1969);
    // Scalar values from each encoded length, the surrogates left out.
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x01, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
    for (int i = 0; i < 5000; ++i)
    {
        std::vector<char32_t> codePoints(std::uniform_int_distribution<std::size_t>(1, 200)(random));
        for (auto& c : codePoints)
        {
            const auto& [low, high] = ranges[random() % std::size(ranges)];
            c = std::uniform_int_distribution<char32_t>(low, high)(random);
        }
        std::vector<std::size_t> starts;
        const auto bytes = encoded(codePoints, starts);
        every.checkValid(bytes, starts);
    }
}

// String (const char*) takes each byte as one character (Latin-1): safe before the patch and after,
// and left as it was.
TEST(Utf8Strings, AStringOfConstCharReadsEachByteAsOneCharacter)
{
    for (int lead = 1; lead < 0x100; ++lead)
    {
        const auto bytes = std::string(1, static_cast<char>(lead)) + std::string(120, '\xE0');
        Utf8Text expected;
        for (const auto c : bytes)
        {
            const auto byte = static_cast<unsigned char>(c);
            expected.bytes +=
                byte < 0x80 ? std::string(1, c)
                            : std::string{static_cast<char>(0xC0 | byte >> 6), static_cast<char>(0x80 | (byte & 0x3F))};
            ++expected.characters;
        }
        const std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
        std::copy(bytes.c_str(), bytes.c_str() + bytes.size() + 1, block.get());
        EXPECT_EQ(disagreement(juce::String(block.get()), expected), "") << hex(bytes);
    }
}
} // namespace
} // namespace melvora::test
