/*
 * Implements the float parameter. It stores a real value and converts it to and from normalised
 * form through a taper delegate, and to and from text through a display delegate, each owned as a
 * private duplicate. Changes pass through setPath. With an automation delegate attached, only a
 * request is sent, wrapped in a touch; without one, the value is committed here.
 * CommitNormalizedValue stores the real value and reports the normalised one to the delegate. The
 * forceCommit flag makes the next commit go through even when the real value is unchanged.
 */
#include "hosts/aax/effect/AAX_CParameter.h"

#include "hosts/aax/results/AAX_HostReporting.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"

#include <algorithm>
#include <cmath>

AAX_CParameter<float>::AAX_CParameter(const char* identifier, const AAX_IString& name, float defaultReal,
                                      const AAX_ITaperDelegate<float>& taperDelegate,
                                      const AAX_IDisplayDelegate<float>& displayDelegate, bool isAutomatable)
    : automatable(isAutomatable),
      taper(taperDelegate.Duplicate()),
      display(displayDelegate.Duplicate()),
      value(identifier, 0.0f),
      defaultValue(defaultReal)
{
    names.name = name;
    steps = stepsOfContinuousType;
    // The default goes through the taper, so it is held in range: with a linear taper from 0 to
    // 10, a default of 12 gives normalised 1 and stores 10.
    CommitNormalizedValue(taper->NormalizedFromReal(defaultValue));
}

AAX_CParameter<float>::~AAX_CParameter()
{
    // The delegate is not owned; it is only told to forget this identifier.
    if (automation != nullptr)
        automation->UnregisterParameter(Identifier());
}

void AAX_CParameter<float>::SetName(const AAX_IString& name)
{
    names.name = name;
}

void AAX_CParameter<float>::AddShortName(const AAX_IString& name)
{
    AAX_CString copy(name);
    // Short names are keyed by length, so a second name of the same length replaces the first.
    names.shortNames[copy.Length()] = copy;
}

const AAX_CString& AAX_CParameter<float>::ShortName(std::int32_t limit) const
{
    const auto& stored = names.shortNames;
    if (limit < 0 || stored.empty() || static_cast<std::uint32_t>(limit) >= names.name.Length())
        return names.name;
    // The result is the longest stored name no longer than the limit. With names of lengths 3 and
    // 6 and a limit of 4, upper_bound lands on 6 and the name of length 3 is returned. With a
    // limit of 2, the length-3 name is still returned, as the shortest available.
    const auto longer = stored.upper_bound(static_cast<std::uint32_t>(limit));
    if (longer == stored.begin())
        return stored.begin()->second;
    return std::prev(longer)->second;
}

void AAX_CParameter<float>::AttachAutomation(AAX_IAutomationDelegate* delegate)
{
    // The parameter is first unregistered from the old delegate, so a parameter is registered with
    // at most one delegate.
    if (automation != nullptr)
        automation->UnregisterParameter(Identifier());
    automation = delegate;
    if (automation != nullptr)
        automation->RegisterParameter(Identifier());
}

void AAX_CParameter<float>::BeginTouch()
{
    if (automation != nullptr)
        automation->BeginTouch(Identifier());
}

void AAX_CParameter<float>::EndTouch()
{
    if (automation != nullptr)
        automation->EndTouch(Identifier());
}

void AAX_CParameter<float>::SetNormalized(double normalized)
{
    // Only values the taper can hold are asked for.
    setPath(taper->NormalizedFromReal(taper->RealFromNormalized(normalized)));
}

void AAX_CParameter<float>::SetNormalizedDefault(double normalized)
{
    // The default is stored directly: no commit is made and nothing is reported.
    defaultValue = taper->Constrain(taper->RealFromNormalized(normalized));
}

void AAX_CParameter<float>::SetStepCount(std::uint32_t count)
{
    // A zero count is reported to the host as an assertion and leaves the step count as it was.
    if (count == 0)
    {
        AAX_ReportAssertToHost("Interfaces\\AAX_CParameter", 833, "0 < numSteps", 1);
        return;
    }
    steps = count;
}

double AAX_CParameter<float>::StepToNormalized(std::uint32_t step) const
{
    const auto count = StepCount();
    if (count < 2)
        return 0.0;
    // With 5 steps, step 2 gives 0.5, and step 7 gives 1.75, which is clamped to 1.
    return std::max(std::min(double(step) * (1.0 / double(count - 1)), 1.0), 0.0);
}

std::uint32_t AAX_CParameter<float>::NormalizedToStep(double normalized) const
{
    const auto count = StepCount();
    if (count < 2)
        return 0;
    // Adding 0.5 rounds to the nearest step. With 5 steps, 0.6 scales to 2.9 and gives step 2,
    // while 0.63 scales to 3.02 and gives step 3. Results are capped at count minus 1.
    const double scaled = normalized / (1.0 / double(count - 1)) + 0.5;
    if (!(scaled >= 0.0)) // a NaN lands on the first step too
        return 0;
    return static_cast<std::uint32_t>(std::min(scaled, double(count - 1)));
}

void AAX_CParameter<float>::SetStep(std::uint32_t step)
{
    if (StepCount() < 2)
        return;
    SetNormalized(StepToNormalized(step));
}

// The length limit is ignored here, so the full formatted text is returned.
bool AAX_CParameter<float>::ValueTextLimited(std::int32_t, AAX_CString& text) const
{
    return display->Format(value.Get(), text);
}

bool AAX_CParameter<float>::NormalizedFromFloat(float real, double* normalized) const
{
    *normalized = taper->NormalizedFromReal(real);
    return true;
}

bool AAX_CParameter<float>::NormalizedFromText(const AAX_CString& text, double* normalized) const
{
    float real = 0.0f;
    if (!display->Parse(text, &real))
        return false;
    *normalized = taper->NormalizedFromReal(real);
    return true;
}

bool AAX_CParameter<float>::FloatFromNormalized(double normalized, float* real) const
{
    *real = taper->RealFromNormalized(normalized);
    return true;
}

bool AAX_CParameter<float>::TextFromNormalizedLimited(double normalized, std::int32_t limit, AAX_CString& text) const
{
    const float real = taper->RealFromNormalized(normalized);
    const bool formatted = display->FormatLimited(real, limit, text);
    // The text is written even when the real value lies outside the taper's bounds, but the answer
    // is then false. A NaN fails both comparisons and still answers true.
    return formatted && !(real > taper->RangeMaximum()) && !(taper->RangeMinimum() > real);
}

bool AAX_CParameter<float>::TextFromNormalized(double normalized, AAX_CString& text) const
{
    const float real = taper->RealFromNormalized(normalized);
    const bool formatted = display->Format(real, text);
    return formatted && !(real > taper->RangeMaximum()) && !(taper->RangeMinimum() > real);
}

bool AAX_CParameter<float>::SetValueFromText(const AAX_CString& text)
{
    float real = 0.0f;
    if (!display->Parse(text, &real))
        return false;
    SetRealValue(real);
    return true;
}

bool AAX_CParameter<float>::ValueAsString(AAX_IString* out) const
{
    if (out == nullptr)
        return false;
    AAX_CString text;
    // On failure, out is left untouched.
    const bool formatted = ValueText(text);
    if (formatted)
        *out = text;
    return formatted;
}

bool AAX_CParameter<float>::SetValueFromFloat(float real)
{
    SetRealValue(real);
    return true;
}

bool AAX_CParameter<float>::SetValueFromString(const AAX_IString& text)
{
    return SetValueFromText(AAX_CString(text));
}

void AAX_CParameter<float>::ReplaceTaper(const AAX_ITaperDelegateBase& newTaper, bool keepReal)
{
    const auto* typed = dynamic_cast<const AAX_ITaperDelegate<float>*>(&newTaper);
    if (typed == nullptr)
        return; // a taper for another value type cannot map this parameter's values
    // The normalised position is read before the taper changes. With keepReal false, the control
    // keeps its position and the new taper picks the real value. With keepReal true, the real
    // value stays and the new taper moves the position.
    const double normalized = Normalized();
    taper.reset(typed->Duplicate());
    // Forcing the commit means the new taper's value is stored and reported even when the real
    // value is equal to the old one.
    forceCommit = true;
    if (keepReal)
        SetRealValue(value.Get());
    else
        CommitNormalizedValue(normalized);
}

void AAX_CParameter<float>::ReplaceDisplay(const AAX_IDisplayDelegateBase& newDisplay)
{
    const auto* typed = dynamic_cast<const AAX_IDisplayDelegate<float>*>(&newDisplay);
    if (typed == nullptr)
        return;
    display.reset(typed->Duplicate());
    // Only the unchanged normalised value is reported, because the stored value does not change
    // with the display.
    if (automation != nullptr)
        automation->ReportCurrentValue(Identifier(), Normalized());
}

void AAX_CParameter<float>::CommitNormalizedValue(double normalized)
{
    const float real = taper->RealFromNormalized(normalized);
    // The test compares real values, so two normalised inputs that map to the same real value,
    // such as any input under equal bounds, commit only once.
    if (!forceCommit && real == value.Get())
        return;
    value.Set(real);
    if (automation != nullptr)
        automation->ReportCurrentValue(Identifier(), normalized);
    forceCommit = false;
}

void AAX_CParameter<float>::setPath(double normalized)
{
    // The value is not changed here: only a request, enclosed in a touch, goes to the delegate.
    if (automation != nullptr)
    {
        BeginTouch();
        automation->RequestValueChange(Identifier(), normalized);
        EndTouch();
        return;
    }
    // Forcing the commit makes it store the value even when it equals the current one.
    forceCommit = true;
    CommitNormalizedValue(normalized);
}
