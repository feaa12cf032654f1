#pragma once

// The GUI object of the AAX module: shows the plug-in's editor in the host's window while one of
// the native kind is set, and tells the host its size. The editor lives on the module's message
// thread: every step that touches it runs there, and the host's thread waits for it.

#include "hosts/aax/effect/AAX_CEffectGUI.h"
#include "hosts/aax/melvora/MelvoraAaxJuceRuntime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class MelvoraAaxEffectParameters;

class MelvoraAaxEffectGUI final : public AAX_CEffectGUI
{
public:
    // The creator recorded in the description: a new object, no reference taken yet.
    static IACFUnknown* Create();

    ~MelvoraAaxEffectGUI() override;

    AcfResult ViewSize(float* widthHeight) const override;
    void BuildView() override {}
    void AttachView() override;
    void DetachView() override;

    juce::AudioProcessorEditor* Editor() const noexcept { return editor.get(); }

private:
    MelvoraAaxEffectGUI() = default;

    MelvoraAaxEffectParameters* effect() const;
    void closeEditor();

    MelvoraAaxJuceRuntime runtime;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
