#pragma once

// The twelve-by-twelve editor of the pitch-class map: a column per input class (relative to the
// input root), a row per target (output 11 at the top), input keys along the top, output keys down
// the right, and the microtuning view button in the top-right corner. The cell where an active class
// is mapped lights up with that class's live intensity; the map is edited by pressing cells and
// releasing on input keys. Only the labels and the shading of keys and cells use absolute classes.
//
// Repaints are limited to what a change touches and are posted one by one, each holding only a weak
// reference, so none reaches a deleted component. The map is read as one atomic copy and the
// intensities as one locked copy, so neither is ever half old and half new.
// Message thread only.

#include "framework/binding/Binding.h"
#include "framework/binding/Provider.h"
#include "framework/layout/Section.h"
#include "framework/ui/DrawHelpers.h"
#include "plugin/processor/MappingManager.h"
#include "plugin/processor/StateModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tavrin::melvora
{

class PitchMatrix : public juce::Component, public MappingManager::Listener
{
public:
    // The twelve intensities by absolute pitch class (0 = C), copied consistently.
    using ChromaSource = std::function<std::array<float, 12>()>;

    static constexpr int inputKey = 0;
    static constexpr int outputKey = 1;

    // Smooths the intensities (fast rise, slower fall) and repaints a lit cell only when its level
    // crosses a step of the square-root display scale.
    class ChromaRepainter : public juce::Timer
    {
    public:
        static constexpr int intervalMs = 100;
        static constexpr int displaySteps = 3;
        // 1 - e^(-2.2 / (t x 86.13281)) with t 0.1 s (rise) and 0.03 s (fall).
        static float riseCoefficient();
        static float fallCoefficient();

        ChromaRepainter(PitchMatrix& owner, ChromaSource source);

        void timerCallback() override;
        void updateLevel(int index, float intensity); // index of a relative input class
        float getLevel(int index) const;              // 0 outside 0..11

    private:
        PitchMatrix& matrix;
        ChromaSource chroma;
        std::array<float, 12> levels{};
        std::array<bool, 12> changed{};
    };

    class CellComponent : public juce::Component
    {
    public:
        CellComponent(PitchMatrix& owner, int inputIndex, int outputIndex);
        int getInput() const { return input; }
        int getOutput() const { return output; }
        juce::Colour getFillColour() const;

        void paint(juce::Graphics& g) override;
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;

    private:
        PitchMatrix& matrix;
        int input;
        int output;
        static constexpr int inset = 3;
    };

    class KeyboardCellComponent : public juce::Component
    {
    public:
        KeyboardCellComponent(PitchMatrix& owner, int keyIndex, int keyKind);
        int getIndex() const { return index; }
        int getKind() const { return kind; }
        juce::String getPitchName() const;

        void paint(juce::Graphics& g) override;
        void mouseEnter(const juce::MouseEvent&) override { repaint(); }
        void mouseExit(const juce::MouseEvent&) override { repaint(); }
        void mouseUp(const juce::MouseEvent&) override;

    private:
        float microtuningOfKey() const;

        PitchMatrix& matrix;
        int index;
        int kind;
    };

    PitchMatrix(MappingManager& mappings, ChromaSource chroma, DataBinding::Binding<int>& selectedViewBinding,
                const StateModel& microtunings);
    ~PitchMatrix() override;

    void resized() override;
    void mappingChanged(const MappingManager::Mapping& old, const MappingManager::Mapping& now,
                        bool fromAudioThread) override;
    void microtuningChanged(const DataBinding::ValueChangedEvent<float>& event);

    // Pressing the lit cell turns its class off, keeping the target. Pressing elsewhere in a column
    // retargets the class there, turning it on first if it was off.
    void cellClicked(int input, int output);
    void setHighlightedCell(int input, int output); // (-1, -1): none
    std::pair<int, int> getHighlightedCell() const { return highlighted; }

    void repaintCell(int input, int output);
    void repaintKey(int kind, int index);

    int getInputRoot() const { return inputRoot; }
    void setInputRoot(int root);
    int getOutputRoot() const { return outputRoot; }
    void setOutputRoot(int root);

    ChromaRepainter& getChromaRepainter() { return chromaRepainter; }
    CellComponent* findCell(int input, int output) const;
    KeyboardCellComponent* findKey(int kind, int index) const;
    juce::Button* getMicrotuningButton() const;

    // How bright a mapped cell is drawn for its level and the highest level.
    static float cellAlpha(float level, float peak);

    // Told of each posted repaint when it runs; a seam for tests.
    std::function<void(juce::Component&)> onRepaint;

private:
    void postRepaint(juce::Component* component);
    float microtuningOf(int outputIndex) const;

    MappingManager& mappingManager;
    ChromaRepainter chromaRepainter;
    std::unique_ptr<Layout::Section> rootSection;
    juce::Component content;
    DrawHelpers::ConfigurationStack configurationStack;
    int inputRoot = 0;
    int outputRoot = 0;
    std::pair<int, int> highlighted{-1, -1};
    juce::OwnedArray<DataBinding::ProviderBase> providers;
    DataBinding::Binding<int>& selectedView;
    const StateModel& stateModel;
    juce::HashMap<juce::String, juce::WeakReference<juce::Component>> cells;
    juce::HashMap<juce::String, juce::WeakReference<juce::Component>> keys;

    JUCE_DECLARE_NON_COPYABLE(PitchMatrix)
};

} // namespace tavrin::melvora
