/*
 * Declares the virtual interface every registered parameter presents. The registry owns parameters
 * through it, and the effect reaches one parameter's identifier, names, values, steps, texts and
 * automation link through it. Conversions answer with a bool so a parameter can refuse a form it
 * does not hold, as the float parameter does for bool, int32 and double.
 */
#pragma once

// One host-visible parameter: identifier, names, value in real and normalised form, steps, texts,
// and its link to the host's automation. Slot order is fixed: the effect and its subclass call
// through this table.

#include <cstdint>

class AAX_CString;
class AAX_IAutomationDelegate;
class AAX_IDisplayDelegateBase;
class AAX_IParameterValue;
class AAX_IString;
class AAX_ITaperDelegateBase;

class AAX_IParameter
{
public:
    // Virtual, unlike the ACF interfaces' destructors, because the registry's unique_ptr deletes
    // parameters through this type.
    virtual ~AAX_IParameter() = default;
    // The float parameter answers with a new copy the caller owns and must delete.
    virtual AAX_IParameterValue* CopyValue() const = 0;
    virtual const char* Identifier() const = 0;
    virtual void SetName(const AAX_IString& name) = 0;
    virtual const AAX_CString& Name() const = 0;
    virtual void AddShortName(const AAX_IString& name) = 0;
    virtual const AAX_CString& ShortName(std::int32_t limit) const = 0;
    virtual void ClearShortNames() = 0;
    virtual bool IsAutomatable() const = 0;
    // The registry calls this with its delegate, which may be null, as it takes each parameter.
    virtual void AttachAutomation(AAX_IAutomationDelegate* delegate) = 0;
    virtual void BeginTouch() = 0;
    virtual void EndTouch() = 0;
    virtual void SetNormalized(double normalized) = 0;
    virtual double Normalized() const = 0;
    virtual void SetNormalizedDefault(double normalized) = 0;
    virtual double NormalizedDefault() const = 0;
    virtual void SetToDefault() = 0;
    virtual void SetStepCount(std::uint32_t count) = 0;
    virtual std::uint32_t StepCount() const = 0;
    virtual std::uint32_t Step() const = 0;
    virtual double StepToNormalized(std::uint32_t step) const = 0;
    virtual std::uint32_t NormalizedToStep(double normalized) const = 0;
    virtual void SetStep(std::uint32_t step) = 0;
    virtual bool ValueTextLimited(std::int32_t limit, AAX_CString& text) const = 0;
    virtual bool ValueText(AAX_CString& text) const = 0;
    // Each of these returns false when the parameter does not hold that form; the float
    // parameter's refusals leave the out-value untouched.
    virtual bool NormalizedFromBool(bool value, double* normalized) const = 0;
    virtual bool NormalizedFromInt32(std::int32_t value, double* normalized) const = 0;
    virtual bool NormalizedFromFloat(float value, double* normalized) const = 0;
    virtual bool NormalizedFromDouble(double value, double* normalized) const = 0;
    virtual bool NormalizedFromText(const AAX_CString& text, double* normalized) const = 0;
    virtual bool BoolFromNormalized(double normalized, bool* value) const = 0;
    virtual bool Int32FromNormalized(double normalized, std::int32_t* value) const = 0;
    virtual bool FloatFromNormalized(double normalized, float* value) const = 0;
    virtual bool DoubleFromNormalized(double normalized, double* value) const = 0;
    virtual bool TextFromNormalizedLimited(double normalized, std::int32_t limit, AAX_CString& text) const = 0;
    virtual bool TextFromNormalized(double normalized, AAX_CString& text) const = 0;
    virtual bool SetValueFromText(const AAX_CString& text) = 0;
    virtual bool ValueAsBool(bool* value) const = 0;
    virtual bool ValueAsInt32(std::int32_t* value) const = 0;
    virtual bool ValueAsFloat(float* value) const = 0;
    virtual bool ValueAsDouble(double* value) const = 0;
    virtual bool ValueAsString(AAX_IString* value) const = 0;
    virtual bool SetValueFromBool(bool value) = 0;
    virtual bool SetValueFromInt32(std::int32_t value) = 0;
    virtual bool SetValueFromFloat(float value) = 0;
    virtual bool SetValueFromDouble(double value) = 0;
    virtual bool SetValueFromString(const AAX_IString& value) = 0;
    virtual void SetType(std::int32_t type) = 0;
    virtual std::int32_t Type() const = 0;
    virtual void SetOrientation(std::int32_t orientation) = 0;
    virtual std::int32_t Orientation() const = 0;
    // Take the delegates' untyped base classes, so one slot serves parameters of every value type.
    virtual void ReplaceTaper(const AAX_ITaperDelegateBase& taper, bool keepReal) = 0;
    virtual void ReplaceDisplay(const AAX_IDisplayDelegateBase& display) = 0;
    // The host's delivery of a normalised value, which for a linked float parameter is the only
    // path by which its stored value changes.
    virtual void CommitNormalizedValue(double normalized) = 0;
};
