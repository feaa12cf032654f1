#pragma once

// The check that every XML document from outside passes before the framework's parser reads it: the
// state a host hands back, the per-user settings file and the presets stored in it.
//
// The framework's parser reads well-formed text soundly, but on a few forms it never stops (a
// processing instruction inside an element: it skips it, steps back over it and skips it again), it
// expands without bound (a document type's entities), it steps past the end of the text (a
// hexadecimal character reference or a multi-byte character cut short), or it recurses deeper than a
// thread's stack (one level per nested element). So a document passes only when it keeps to the plain
// markup that the framework itself writes (an optional declaration, elements, quoted attributes,
// text with named or decimal character references, comments and CDATA sections), is at most
// maxDocumentBytes long, nests at most maxDocumentDepth deep and holds no more character references in
// attribute values than the parser reads quickly (maxReferenceCost). Anything else is refused whole,
// before the parser sees a byte of it.
//
// Threads: any. screenDocument allocates nothing.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace tavrin::melvora
{

// The state document is some 2.3 kB and a settings file about half a kilobyte per preset: 1 MiB is
// four hundred times the state, or two thousand presets, and still parses in milliseconds. A text
// hundreds of times larger than any this effect writes is damage, and a 20 MB one kept a sanitized
// parser busy for more than 15 s.
inline constexpr std::size_t maxDocumentBytes = std::size_t{1} << 20;

// One stack level of the parser (some 400 bytes) per nested element: the state document nests 4 deep,
// the settings file about 6, and 64 keeps the deepest recursion near 25 kB.
inline constexpr int maxDocumentDepth = 64;

// The parser reads a character reference in an attribute by growing the value it holds by a few
// bytes, that is by copying it: a 1 MiB value of "&amp;" took it 2 s. The sum, over the references of
// a document's attribute values, of the bytes of its value before each, is held to 64 MiB: the
// densest 1 MiB documents accepted read in some 12 ms at -O3, against 2 ms for plain text. A preset
// name of 100 non-ASCII characters, each written as a reference, adds about 40 kB, and 1 MiB of such
// names about 50 MB.
inline constexpr std::size_t maxReferenceCost = std::size_t{64} << 20;

enum class DocumentVerdict
{
    accepted,
    tooLarge,              // longer than maxDocumentBytes
    notText,               // not UTF-8, or a zero byte inside
    processingInstruction, // "<?" anywhere but in a declaration at the very start
    documentType,          // "<!" that opens neither a comment nor a CDATA section
    unknownReference,      // "&" that starts no named or decimal character reference
    denseReferences,       // character references in attribute values above maxReferenceCost
    tooDeep,               // elements nested more than maxDocumentDepth deep
    malformed,             // markup the framework never writes (a tag or comment cut short, and so on)
};

// `text`: the document's bytes as they would reach the parser; a leading UTF-8 byte-order mark is
// allowed.
DocumentVerdict screenDocument(std::string_view text) noexcept;

// The document's root element when `text` passes the screen and parses; null otherwise.
std::unique_ptr<juce::XmlElement> parseScreenedXml(std::string_view text);
std::unique_ptr<juce::XmlElement> parseScreenedXml(const juce::String& text);

} // namespace tavrin::melvora
