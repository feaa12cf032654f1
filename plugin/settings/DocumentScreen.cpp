#include "plugin/settings/DocumentScreen.h"

#include <algorithm>
#include <cstdint>

namespace tavrin::melvora
{

namespace
{
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::uint32_t lastCharacter = 0x10FFFF;

bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The ASCII part of the parser's name characters. Names the framework writes are ASCII; a name with
// other characters is refused rather than judged by the parser's wider rule.
bool isNameCharacter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

// A read position that never passes the end of the text. Every rule below reads the markup the way
// the parser does, so that where the screen sees an element open or close, the parser does too.
struct Cursor
{
    const char* at;
    const char* end;

    bool done() const noexcept { return at == end; }

    bool startsWith(std::string_view s) const noexcept
    {
        return static_cast<std::size_t>(end - at) >= s.size() && std::equal(s.begin(), s.end(), at);
    }

    bool skip(std::string_view s) noexcept
    {
        if (!startsWith(s))
            return false;

        at += s.size();
        return true;
    }

    bool skipPast(std::string_view s) noexcept
    {
        const auto* found = std::search(at, end, s.begin(), s.end());

        if (found == end)
            return false;

        at = found + s.size();
        return true;
    }

    void skipSpace() noexcept
    {
        while (!done() && isSpace(*at))
            ++at;
    }

    bool skipName() noexcept
    {
        const auto* start = at;

        while (!done() && isNameCharacter(*at))
            ++at;

        return at != start;
    }
};

// At '&'. The five named references or a decimal one: what the framework writes. Anything else would
// make the parser look up an entity (and parse what it finds as markup) or read a hexadecimal number
// past the end of the text.
bool skipReference(Cursor& c) noexcept
{
    ++c.at;

    for (const std::string_view named : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        if (c.skip(named))
            return true;

    if (!c.skip("#"))
        return false;

    std::uint32_t value = 0;
    const auto* digits = c.at;

    while (!c.done() && *c.at >= '0' && *c.at <= '9' && value <= lastCharacter)
        value = value * 10 + static_cast<std::uint32_t>(*c.at++ - '0');

    return c.at != digits && value > 0 && value <= lastCharacter && c.skip(";");
}

// After an element's name: attributes up to "/>" (selfClosed) or ">". The parser grows an attribute's
// value by a few bytes for each character reference, copying what it holds so far: `referenceCost`
// adds up those copies, in bytes of the text read before each reference.
DocumentVerdict skipRestOfStartTag(Cursor& c, bool& selfClosed, std::size_t& referenceCost) noexcept
{
    for (;;)
    {
        c.skipSpace();

        if (c.skip("/>"))
        {
            selfClosed = true;
            return DocumentVerdict::accepted;
        }

        if (c.skip(">"))
        {
            selfClosed = false;
            return DocumentVerdict::accepted;
        }

        if (!c.skipName())
            return DocumentVerdict::malformed;

        c.skipSpace();

        if (!c.skip("="))
            return DocumentVerdict::malformed;

        c.skipSpace();

        if (c.done() || (*c.at != '"' && *c.at != '\''))
            return DocumentVerdict::malformed;

        const char quote = *c.at++;
        const auto* value = c.at;

        for (;;)
        {
            if (c.done())
                return DocumentVerdict::malformed;

            if (*c.at == quote)
            {
                ++c.at;
                break;
            }

            if (*c.at == '&')
            {
                referenceCost += static_cast<std::size_t>(c.at - value);

                if (referenceCost > maxReferenceCost)
                    return DocumentVerdict::denseReferences;

                if (!skipReference(c))
                    return DocumentVerdict::unknownReference;
            }
            else
            {
                ++c.at;
            }
        }
    }
}

// Text and markup after the declaration.
DocumentVerdict screenContent(Cursor& c) noexcept
{
    int depth = 0;
    std::size_t referenceCost = 0;

    while (!c.done())
    {
        if (*c.at == '&')
        {
            if (!skipReference(c))
                return DocumentVerdict::unknownReference;

            continue;
        }

        if (*c.at != '<')
        {
            ++c.at;
            continue;
        }

        if (c.skip("<!--"))
        {
            if (!c.skipPast("-->"))
                return DocumentVerdict::malformed;

            continue;
        }

        if (c.skip("<![CDATA["))
        {
            if (!c.skipPast("]]>"))
                return DocumentVerdict::malformed;

            continue;
        }

        if (c.startsWith("<?"))
            return DocumentVerdict::processingInstruction;

        if (c.startsWith("<!"))
            return DocumentVerdict::documentType;

        if (c.skip("</"))
        {
            if (--depth < 0 || !c.skipName())
                return DocumentVerdict::malformed;

            c.skipSpace();

            if (!c.skip(">"))
                return DocumentVerdict::malformed;

            continue;
        }

        ++c.at;

        if (!c.skipName())
            return DocumentVerdict::malformed;

        if (++depth > maxDocumentDepth)
            return DocumentVerdict::tooDeep;

        bool selfClosed = false;

        if (const auto verdict = skipRestOfStartTag(c, selfClosed, referenceCost); verdict != DocumentVerdict::accepted)
            return verdict;

        if (selfClosed)
            --depth;
    }

    // Elements left open are the parser's to refuse ("unmatched tags"): it stops at the end.
    return DocumentVerdict::accepted;
}

std::string_view withoutByteOrderMark(std::string_view text) noexcept
{
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());

    return text;
}
} // namespace

DocumentVerdict screenDocument(std::string_view text) noexcept
{
    if (text.size() > maxDocumentBytes)
        return DocumentVerdict::tooLarge;

    text = withoutByteOrderMark(text);

    // The parser stops at a zero byte, and steps over a character by what its first byte announces.
    if (text.find('\0') != std::string_view::npos ||
        !juce::CharPointer_UTF8::isValidString(text.data(), static_cast<int>(text.size())))
        return DocumentVerdict::notText;

    Cursor c{text.data(), text.data() + text.size()};
    c.skipSpace();

    if (c.startsWith("<?xml") && c.end - c.at > 5 && isSpace(c.at[5]) && !c.skipPast("?>"))
        return DocumentVerdict::malformed;

    return screenContent(c);
}

std::unique_ptr<juce::XmlElement> parseScreenedXml(std::string_view text)
{
    if (screenDocument(text) != DocumentVerdict::accepted)
        return nullptr;

    text = withoutByteOrderMark(text);
    return juce::parseXML(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

std::unique_ptr<juce::XmlElement> parseScreenedXml(const juce::String& text)
{
    return parseScreenedXml(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

} // namespace tavrin::melvora
