#pragma once

// A float parameter of the AAX module. While it is linked to the host's automation delegate, its
// setters do not change the value: they ask the host (touch, request, release), and the value
// changes when the host commits it through CommitNormalizedValue. Unlinked, values are stored at
// once. Bool, int32 and double forms are refused. Owned by the parameter registry once registered;
// no locks: the owning effect keeps calls from overlapping with its deletion.

#include "hosts/aax/text/AAX_CString.h"
#include "hosts/aax/effect/AAX_CParameterValue.h"
#include "hosts/aax/effect/AAX_IDisplayDelegate.h"
#include "hosts/aax/effect/AAX_IParameter.h"
#include "hosts/aax/effect/AAX_ITaperDelegate.h"

#include <atomic>
#include <map>
#include <memory>

// The full name and the shortened names by their length.
struct AAX_CParameterNames
{
    AAX_CString name;
    std::map<std::uint32_t, AAX_CString> shortNames;
};

template <typename T>
class AAX_CParameter;

template <>
class AAX_CParameter<float> final : public AAX_IParameter
{
public:
    static constexpr std::uint32_t stepsOfContinuousType = 128;

    AAX_CParameter(const char* identifier, const AAX_IString& name, float defaultValue,
                   const AAX_ITaperDelegate<float>& taper, const AAX_IDisplayDelegate<float>& display,
                   bool automatable);
    ~AAX_CParameter() override;

    AAX_CParameter(const AAX_CParameter&) = delete;
    AAX_CParameter& operator=(const AAX_CParameter&) = delete;

    AAX_IParameterValue* CopyValue() const override { return value.Duplicate(); }
    const char* Identifier() const override { return value.Identifier(); }
    void SetName(const AAX_IString& name) override;
    const AAX_CString& Name() const override { return names.name; }
    void AddShortName(const AAX_IString& name) override;
    const AAX_CString& ShortName(std::int32_t limit) const override;
    void ClearShortNames() override { names.shortNames.clear(); }
    bool IsAutomatable() const override { return automatable; }
    void AttachAutomation(AAX_IAutomationDelegate* delegate) override;
    void BeginTouch() override;
    void EndTouch() override;
    void SetNormalized(double normalized) override;
    double Normalized() const override { return taper->NormalizedFromReal(value.Get()); }
    void SetNormalizedDefault(double normalized) override;
    double NormalizedDefault() const override { return taper->NormalizedFromReal(defaultValue); }
    void SetToDefault() override { setPath(taper->NormalizedFromReal(defaultValue)); }
    void SetStepCount(std::uint32_t count) override;
    std::uint32_t StepCount() const override { return steps; }
    std::uint32_t Step() const override { return NormalizedToStep(Normalized()); }
    double StepToNormalized(std::uint32_t step) const override;
    std::uint32_t NormalizedToStep(double normalized) const override;
    void SetStep(std::uint32_t step) override;
    bool ValueTextLimited(std::int32_t limit, AAX_CString& text) const override;
    bool ValueText(AAX_CString& text) const override { return display->Format(value.Get(), text); }
    bool NormalizedFromBool(bool, double*) const override { return false; }
    bool NormalizedFromInt32(std::int32_t, double*) const override { return false; }
    bool NormalizedFromFloat(float real, double* normalized) const override;
    bool NormalizedFromDouble(double, double*) const override { return false; }
    bool NormalizedFromText(const AAX_CString& text, double* normalized) const override;
    bool BoolFromNormalized(double, bool*) const override { return false; }
    bool Int32FromNormalized(double, std::int32_t*) const override { return false; }
    bool FloatFromNormalized(double normalized, float* real) const override;
    bool DoubleFromNormalized(double, double*) const override { return false; }
    bool TextFromNormalizedLimited(double normalized, std::int32_t limit, AAX_CString& text) const override;
    bool TextFromNormalized(double normalized, AAX_CString& text) const override;
    bool SetValueFromText(const AAX_CString& text) override;
    bool ValueAsBool(bool* out) const override { return value.GetValueAsBool(out); }
    bool ValueAsInt32(std::int32_t* out) const override { return value.GetValueAsInt32(out); }
    bool ValueAsFloat(float* out) const override { return value.GetValueAsFloat(out); }
    bool ValueAsDouble(double* out) const override { return value.GetValueAsDouble(out); }
    bool ValueAsString(AAX_IString* out) const override;
    bool SetValueFromBool(bool) override { return false; }
    bool SetValueFromInt32(std::int32_t) override { return false; }
    bool SetValueFromFloat(float real) override;
    bool SetValueFromDouble(double) override { return false; }
    bool SetValueFromString(const AAX_IString& text) override;
    void SetType(std::int32_t code) override { type = code; }
    std::int32_t Type() const override { return type; }
    void SetOrientation(std::int32_t code) override { orientation = code; }
    std::int32_t Orientation() const override { return orientation; }
    void ReplaceTaper(const AAX_ITaperDelegateBase& newTaper, bool keepReal) override;
    void ReplaceDisplay(const AAX_IDisplayDelegateBase& newDisplay) override;
    void CommitNormalizedValue(double normalized) override;

private:
    // With a delegate: a request to the host between a touch and a release. Without: stored now.
    void setPath(double normalized);
    void SetRealValue(float real) { setPath(taper->NormalizedFromReal(real)); }

    AAX_CParameterNames names;
    bool automatable;
    std::uint32_t steps = 0;
    std::int32_t type = 1;
    std::int32_t orientation = 0;
    std::unique_ptr<AAX_ITaperDelegate<float>> taper;
    std::unique_ptr<AAX_IDisplayDelegate<float>> display;
    AAX_IAutomationDelegate* automation = nullptr;
    std::atomic<bool> forceCommit{true}; // the next commit stores and reports even an unchanged value
    AAX_CParameterValue<float> value;
    float defaultValue;
};
