/*
 * freshDocument is the byte-exact golden text of a new processor's state, and the tests also use
 * it as the base they edit. Its formatting matters: the space after the declaration, floats
 * written with ".0", ints bare, booleans as 1 and 0. wrap builds the block the parser expects, so
 * a text of n bytes gives a block of 8 + n + 1 bytes. documentTextOf in the tests and BlockFuzzer
 * strip exactly those 9 bytes.
 */
#pragma once

// The state document of a new processor, written out by hand from the document's table: the
// framework's single-line XML with its header, every element in order, every value in its text
// form. And the framework's binary wrapper around a text, byte by byte.

#include <juce_core/juce_core.h>

#include <string>

namespace tavrin::test::StateDocumentTexts
{

// The map points are the identity, with the activations following major (classes 1, 3, 6, 8 and 10
// off). The saved MIDI mapping is all zeros and the saved output scale is 0.
inline std::string freshDocument()
{
    // Adjacent raw literals join into one single-line string; the space after the declaration is
    // part of what must match.
    return R"(<?xml version="1.0" encoding="UTF-8"?> )"
           R"(<melvoraPlugin version="1.3.0+2007167">)"
           R"(<Sensitivity currentValue="50.0"/>)"
           R"(<Transients currentValue="100.0"/>)"
           R"(<Smoothing currentValue="46.0"/>)"
           R"(<PitchCorrect currentValue="0.0"/>)"
           R"(<DryWet currentValue="100.0"/>)"
           R"(<RootPitch currentValue="0"/>)"
           R"(<Transpose currentValue="0.0"/>)"
           R"(<MicrotuningPreset currentValue="-1"/>)"
           R"(<SelectedView currentValue="2"/>)"
           R"(<MidiQuantizationRange currentValue="6"/>)"
           R"(<MidiInputIsActive currentValue="1"/>)"
           R"(<SetMapPointParametersOnMidiInput currentValue="1"/>)"
           R"(<MapPoint0 currentValue="0"/><MapPointActivation0 currentValue="1"/><Microtuning0 currentValue="0.0"/>)"
           R"(<MapPoint1 currentValue="1"/><MapPointActivation1 currentValue="0"/><Microtuning1 currentValue="0.0"/>)"
           R"(<MapPoint2 currentValue="2"/><MapPointActivation2 currentValue="1"/><Microtuning2 currentValue="0.0"/>)"
           R"(<MapPoint3 currentValue="3"/><MapPointActivation3 currentValue="0"/><Microtuning3 currentValue="0.0"/>)"
           R"(<MapPoint4 currentValue="4"/><MapPointActivation4 currentValue="1"/><Microtuning4 currentValue="0.0"/>)"
           R"(<MapPoint5 currentValue="5"/><MapPointActivation5 currentValue="1"/><Microtuning5 currentValue="0.0"/>)"
           R"(<MapPoint6 currentValue="6"/><MapPointActivation6 currentValue="0"/><Microtuning6 currentValue="0.0"/>)"
           R"(<MapPoint7 currentValue="7"/><MapPointActivation7 currentValue="1"/><Microtuning7 currentValue="0.0"/>)"
           R"(<MapPoint8 currentValue="8"/><MapPointActivation8 currentValue="0"/><Microtuning8 currentValue="0.0"/>)"
           R"(<MapPoint9 currentValue="9"/><MapPointActivation9 currentValue="1"/><Microtuning9 currentValue="0.0"/>)"
           R"(<MapPoint10 currentValue="10"/><MapPointActivation10 currentValue="0"/><Microtuning10 currentValue="0.0"/>)"
           R"(<MapPoint11 currentValue="11"/><MapPointActivation11 currentValue="1"/><Microtuning11 currentValue="0.0"/>)"
           R"(<MidiInput>)"
           R"(<MappingBeforeMidiInput>)"
           R"(<MapPoint0 currentValue="0"/><MapPoint1 currentValue="0"/><MapPoint2 currentValue="0"/>)"
           R"(<MapPoint3 currentValue="0"/><MapPoint4 currentValue="0"/><MapPoint5 currentValue="0"/>)"
           R"(<MapPoint6 currentValue="0"/><MapPoint7 currentValue="0"/><MapPoint8 currentValue="0"/>)"
           R"(<MapPoint9 currentValue="0"/><MapPoint10 currentValue="0"/><MapPoint11 currentValue="0"/>)"
           R"(</MappingBeforeMidiInput>)"
           R"(<OutputScaleIndexBeforeMidiInput currentValue="0"/>)"
           R"(</MidiInput>)"
           R"(</melvoraPlugin>)";
}

// The tag "VC2!", the text's length in bytes (little-endian), the text and a closing zero.
inline juce::MemoryBlock wrap(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    // The declared length counts the text only, not the closing zero written after it.
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    // So a 100-byte text gives a 109-byte block.
    out.writeByte(0);
    return out.getMemoryBlock();
}

} // namespace tavrin::test::StateDocumentTexts
