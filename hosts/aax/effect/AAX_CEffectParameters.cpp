/*
 * Answers the host's parameter queries from mParameterRegistry by identifier. An unknown
 * identifier mostly gives AAX_ERROR_INVALID_PARAMETER_ID. AttachHost builds the host wrappers,
 * binds the registry and packet dispatcher to them, runs InitHook and leaves the master bypass out
 * of the saved state. ApplyNormalizedValue commits a value, marks its packets dirty and counts
 * real changes, and PostParameterPackets later sends those packets. One state chunk is kept in the
 * shared mChunkParser: ChunkSize fills and measures it, WriteChunk refills it and must match that
 * size, and ReadChunk and CompareChunk parse a record and look up each included parameter's entry
 * by its type.
 */
#include "hosts/aax/effect/AAX_CEffectParameters.h"

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/results/AAX_HostReporting.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/runtime/AAX_VAutomationDelegate.h"
#include "hosts/aax/runtime/AAX_VController.h"
#include "hosts/aax/runtime/AAX_VPageTable.h"
#include "hosts/aax/runtime/AAX_VTransport.h"
#include "hosts/aax/text/AAX_CString.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// Passed as the file argument of every assertion this file reports to the host.
constexpr const char* sourceFile = "Libs\\AAXLibrary\\source\\AAX_CEffectParameters";
// ShortParameterName splits only this many leading characters of a short name into variants.
constexpr std::size_t maxShortNameSource = 255;

// A double from a chunk that a float parameter can take: finite and within float's range.
bool usableAsFloat(double value) noexcept
{
    // For example, 1e39 is finite but above FLT_MAX (about 3.4e38), so it is refused; NaN and the
    // infinities fail isfinite.
    return std::isfinite(value) && std::fabs(value) <= double(FLT_MAX);
}
} // namespace

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    // A host that releases without detaching: the parameters unregister through the delegate while
    // it still exists, then the host references go.
    mParameterRegistry.DeleteAllParameters();
    // The owner argument is null here, unlike in DetachHost, because this object is being
    // destroyed.
    mPacketDispatcher.BindHost(nullptr, nullptr);
    mAutomation.reset();
    mTransport.reset();
    mController.reset();
}

AcfResult AAX_CEffectParameters::NonDelegatingQueryInterface(const AcfUid& iid, void** out)
{
    // A null out has nothing to write to; otherwise it is cleared, so an id nobody answers leaves
    // null.
    if (out == nullptr)
        return acfNoInterface;
    *out = nullptr;
    // All four interface versions are answered by this same object.
    for (const auto& own : {aax_effect_id::effectParameters, aax_effect_id::effectParametersV2,
                            aax_effect_id::effectParametersV3, aax_effect_id::effectParametersV4})
        if (iid == own)
            return AnswerInterface(static_cast<AAX_IEffectParameters*>(this), out);
    return CACFUnknown::NonDelegatingQueryInterface(iid, out);
}

AcfResult AAX_CEffectParameters::AttachHost(IACFUnknown* hostUnknown)
{
    // Built before any is stored, so that a failure leaves the object as it was.
    auto controller = std::make_unique<AAX_VController>(hostUnknown);
    auto automation = std::make_unique<AAX_VAutomationDelegate>(hostUnknown);
    auto transport = std::make_unique<AAX_VTransport>(hostUnknown);
    mController = std::move(controller);
    mAutomation = std::move(automation);
    mTransport = std::move(transport);

    // From here on, parameter registration reaches the host through the new delegate, and packet
    // posting through the new controller.
    mParameterRegistry.SetAutomationDelegate(mAutomation.get());
    mPacketDispatcher.BindHost(mController.get(), this);

    // A failing hook returns its result with the wrappers already stored and bound. The bypass
    // exclusion and the chunked count are then skipped.
    if (const auto result = InitHook(); result != AAX_SUCCESS)
        return result;

    AAX_CString bypass;
    MasterBypassId(&bypass);
    // The excluded identifiers are never written to the chunk, read from it or compared with it;
    // see included.
    mExcludedIdentifiers.insert(bypass.Get());

    std::int32_t count = 0;
    CountParameters(&count);
    if (count > 0)
    {
        // For example, 10 parameters with the bypass excluded give 9. A negative result is only
        // reported, and it is still stored.
        mNumChunkedParameters = count - static_cast<std::int32_t>(mExcludedIdentifiers.size());
        if (mNumChunkedParameters < 0)
            AAX_ReportAssertToHost(sourceFile, 128, "mNumChunkedParameters >= 0", 1);
    }
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::DetachHost()
{
    // Parameters are deleted while the delegate is still set, so they can unregister through it;
    // only then is the delegate cleared.
    mParameterRegistry.DeleteAllParameters();
    // Nothing may reach the wrappers once they are gone: a later post or registration finds no host.
    mParameterRegistry.SetAutomationDelegate(nullptr);
    mPacketDispatcher.BindHost(nullptr, this);
    mController.reset();
    mAutomation.reset();
    mTransport.reset();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ReceiveNotification(std::uint32_t type, const void* data, std::uint32_t size)
{
    // Only the preview notification is handled; every other type succeeds without being looked at.
    if (type != previewNotification)
        return AAX_SUCCESS;
    auto* preview = mParameterRegistry.FindParameter(previewIdentifier);
    // Without its four bytes there is nothing to read.
    if (preview == nullptr || data == nullptr || size < sizeof(std::int32_t))
        return AAX_SUCCESS;
    std::int32_t word = 0;
    // Copying avoids any alignment demand on the host's buffer. The first four bytes are read in
    // host byte order, and any nonzero word means on.
    std::memcpy(&word, data, sizeof word);
    preview->SetValueFromBool(word != 0);
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::CountParameters(std::int32_t* count) const
{
    *count = mParameterRegistry.ParameterCount();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::MasterBypassId(AAX_IString* identifier) const
{
    *identifier = mParameterRegistry.FindParameter(masterBypassIdentifier) != nullptr ? masterBypassIdentifier : "";
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ParameterIsAutomatable(const char* identifier, bool* automatable) const
{
    *automatable = false;
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *automatable = parameter->IsAutomatable();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ParameterStepCount(const char* identifier, std::int32_t* steps) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const auto count = static_cast<std::int32_t>(parameter->StepCount());
    // A step count that the 32-bit cast turns negative is reported as an overflow instead of being
    // passed on.
    if (count < 0)
        return AAX_ERROR_SIGNED_INT_OVERFLOW;
    *steps = count;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ParameterName(const char* identifier, AAX_IString* name) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    *name = parameter != nullptr ? parameter->Name().Get() : "";
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ShortParameterName(const char* identifier, AAX_IString* name, std::int32_t limit) const
{
    if (name == nullptr)
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
    {
        // An unknown identifier gives an empty name and still succeeds.
        name->Set("");
        return AAX_SUCCESS;
    }

    // Example with "Frequency\nFreq\nFq" and limit 5: Frequency (9) is too long, Freq (4) is
    // chosen, and Fq (2) is not longer. With limit 1 no variant fits, so the first character "F"
    // is used; with limit 0 the result is empty. An empty short name runs no loop and leaves name
    // unchanged.
    const std::string_view shortName = parameter->ShortName(limit).Get();
    const auto source = shortName.substr(0, maxShortNameSource);
    // Variants are separated by newlines; the longest one within the limit wins, the first of equals.
    std::string_view chosen;
    bool anyVariant = false;
    for (std::size_t start = 0; start < source.size();)
    {
        // find gives npos for the last variant, and min clamps it to the end. A trailing newline
        // ends the loop without an empty variant.
        const auto end = std::min(source.find('\n', start), source.size());
        const auto variant = source.substr(start, end - start);
        anyVariant = true;
        // A negative limit never chooses a variant, so it ends in the empty fallback.
        if (!variant.empty() && variant.size() > chosen.size() && limit >= 0 &&
            variant.size() <= static_cast<std::size_t>(limit))
            chosen = variant;
        start = end + 1;
    }
    if (!chosen.empty())
        name->Set(std::string(chosen).c_str());
    else if (anyVariant)
        name->Set(limit < 1 ? "" : std::string(shortName.substr(0, static_cast<std::size_t>(limit))).c_str());
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::DefaultNormalizedValue(const char* identifier, double* value) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *value = parameter->NormalizedDefault();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::SetDefaultNormalizedValue(const char* identifier, double value)
{
    auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // A NaN or infinite default is refused before it reaches the parameter.
    if (!std::isfinite(value))
        return AAX_ERROR_INVALID_ARGUMENT;
    parameter->SetNormalizedDefault(value);
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ParameterType(const char* identifier, std::int32_t* type) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *type = parameter->Type();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ParameterOrientation(const char* identifier, std::int32_t* orientation) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *orientation = parameter->Orientation();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ParameterById(const char* identifier, AAX_IParameter** parameter)
{
    *parameter = mParameterRegistry.FindParameter(identifier);
    return *parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AcfResult AAX_CEffectParameters::ParameterIndex(const char* identifier, std::int32_t* index) const
{
    *index = mParameterRegistry.IndexOfParameter(identifier);
    return *index >= 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AcfResult AAX_CEffectParameters::IdentifierAtIndex(std::int32_t index, AAX_IString* identifier) const
{
    const auto* parameter = mParameterRegistry.ParameterAtIndex(index);
    // An out-of-range index gives an empty identifier along with the error.
    identifier->Set(parameter != nullptr ? parameter->Identifier() : "");
    return parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AcfResult AAX_CEffectParameters::UnnamedQuery19(AcfWord, AcfWord, std::int32_t* out) const
{
    *out = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfResult AAX_CEffectParameters::ParameterValueFromText(const char* identifier, double* value,
                                                        const AAX_IString& text) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The conversion works on a local AAX_CString copy of the interface string.
    const AAX_CString copy(text);
    return parameter->NormalizedFromText(copy, value) ? AAX_SUCCESS : AAX_ERROR_INVALID_STRING_CONVERSION;
}

AcfResult AAX_CEffectParameters::TextFromNormalizedValue(const char* identifier, double value, AAX_IString* text,
                                                         std::int32_t limit) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_CString formatted;
    // The caller's string is written only when formatting succeeds; on failure it is left as it
    // was.
    if (!parameter->TextFromNormalizedLimited(value, limit, formatted))
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    *text = formatted;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::CurrentValueText(const char* identifier, AAX_IString* text, std::int32_t limit) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_CString formatted;
    // The formatting result is not checked: whatever it left in formatted is returned with
    // success.
    parameter->ValueTextLimited(limit, formatted);
    *text = formatted;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::CurrentNormalizedValue(const char* identifier, double* value) const
{
    const auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *value = parameter->Normalized();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::RequestNormalizedValue(const char* identifier, double value)
{
    auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!std::isfinite(value))
        return AAX_ERROR_INVALID_ARGUMENT;
    // A request goes through SetNormalized, while ApplyNormalizedValue commits directly, marks
    // packets dirty and counts the change.
    parameter->SetNormalized(value);
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::RequestRelativeValue(const char* identifier, double delta)
{
    double value = 0.0;
    if (const auto result = CurrentNormalizedValue(identifier, &value); result != AAX_SUCCESS)
        return result;
    // The sum is clamped to 0..1: 0.9 plus 0.25 gives 1.0, and 0.1 minus 0.3 gives 0.0.
    return RequestNormalizedValue(identifier, std::max(std::min(value + delta, 1.0), 0.0));
}

AcfResult AAX_CEffectParameters::BeginTouch(const char* identifier)
{
    auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->BeginTouch();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::EndTouch(const char* identifier)
{
    auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->EndTouch();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ApplyNormalizedValue(const char* identifier, double value, std::int32_t)
{
    auto* parameter = mParameterRegistry.FindParameter(identifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!std::isfinite(value))
        return AAX_ERROR_INVALID_ARGUMENT;
    // Captured so that only a real change is counted; applying the same value again leaves the
    // count as it is.
    const double before = parameter->Normalized();
    parameter->CommitNormalizedValue(value);
    // The value stays committed and the change is counted whatever the dispatcher returns; only
    // its result is passed back.
    const auto result = mPacketDispatcher.MarkPacketsDirty(identifier, true);
    if (before != value)
        mChangeCount.fetch_add(1); // wraps negative after 2^31 changes, as a counter
    return result;
}

AcfResult AAX_CEffectParameters::ApplyNormalizedValueRelative(const char* identifier, double delta)
{
    double value = 0.0;
    if (const auto result = CurrentNormalizedValue(identifier, &value); result != AAX_SUCCESS)
        return result;
    return ApplyNormalizedValue(identifier, std::max(std::min(value + delta, 1.0), 0.0), 0);
}

AcfResult AAX_CEffectParameters::PostParameterPackets()
{
    // Sends the packets that ApplyNormalizedValue marked dirty since the last post.
    return mPacketDispatcher.PostDirtyPackets();
}

AcfResult AAX_CEffectParameters::ClearFieldData(std::int32_t, void* data, std::uint32_t size)
{
    // Zeroes size bytes of the caller's buffer; a null buffer is ignored, and so is the index.
    if (data != nullptr)
        std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ChunkCount(std::int32_t* count) const
{
    *count = 1;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ChunkIdAtIndex(std::int32_t index, std::uint32_t* chunkId) const
{
    if (index != 0)
    {
        *chunkId = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *chunkId = controlsChunkId;
    return AAX_SUCCESS;
}

AAX_IParameter* AAX_CEffectParameters::included(std::int32_t index, const char* missingAssertion,
                                                std::int32_t assertionLine) const
{
    // Gives null for a missing index, reporting it only when an assertion text is given, and null
    // for an excluded identifier.
    auto* parameter = mParameterRegistry.ParameterAtIndex(index);
    if (parameter == nullptr)
    {
        if (missingAssertion != nullptr)
            AAX_ReportAssertToHost(sourceFile, assertionLine, missingAssertion, 1);
        return nullptr;
    }
    return mExcludedIdentifiers.contains(parameter->Identifier()) ? nullptr : parameter;
}

void AAX_CEffectParameters::FillControlsChunk()
{
    // Cleared first, so entries from an earlier fill do not stay behind; ChunkSize and WriteChunk
    // each refill.
    mChunkParser.Reset();
    std::int32_t count = 0;
    CountParameters(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const auto* parameter = included(i, "NULL != parameter", 815);
        if (parameter == nullptr)
            continue;
        const char* identifier = parameter->Identifier();
        float real = 0.0f;
        std::int32_t integer = 0;
        bool flag = false;
        double wide = 0.0;
        AAX_CString text;
        // The first ValueAs that succeeds picks the entry type: a float is stored as a double
        // entry, a bool as an int32 entry of 0 or 1. A parameter that answers none of them is left
        // out.
        if (parameter->ValueAsFloat(&real))
            mChunkParser.PutDouble(identifier, double(real));
        else if (parameter->ValueAsInt32(&integer))
            mChunkParser.PutInt32(identifier, integer);
        else if (parameter->ValueAsBool(&flag))
            mChunkParser.PutInt32(identifier, flag ? 1 : 0);
        else if (parameter->ValueAsDouble(&wide))
            mChunkParser.PutDouble(identifier, wide);
        else if (parameter->ValueAsString(&text))
            mChunkParser.PutString(identifier, text);
    }
}

AcfResult AAX_CEffectParameters::ChunkSize(std::uint32_t chunkId, std::uint32_t* size)
{
    if (chunkId != controlsChunkId)
    {
        *size = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }
    FillControlsChunk();
    // Cached so WriteChunk can check that the host sized its record from this measure; -1 means
    // the data would not fit.
    mCachedChunkSize = mChunkParser.MeasureChunkData();
    if (mCachedChunkSize < 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    *size = static_cast<std::uint32_t>(mCachedChunkSize);
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::WriteChunk(std::uint32_t chunkId, AAX_ChunkRecord* record)
{
    if (chunkId != controlsChunkId)
        return AAX_ERROR_INVALID_CHUNK_ID;
    FillControlsChunk();
    // The host sized the record from the last ChunkSize: anything else would write past it.
    if (mChunkParser.MeasureChunkData() != mCachedChunkSize || mCachedChunkSize == 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // The version is whatever the parser holds; ParseChunkData sets it from the last record read.
    record->version = mChunkParser.ChunkVersion();
    std::memset(record->name, 0, sizeof record->name);
    // The name is zeroed first and at most size minus one bytes are copied, so it always ends in a
    // NUL.
    std::strncpy(record->name, controlsChunkName, sizeof record->name - 1);
    // Returns 0, or -333 when the entries do not fit the size already checked.
    return mChunkParser.GetChunkData(record);
}

AcfResult AAX_CEffectParameters::ReadChunk(std::uint32_t chunkId, const AAX_ChunkRecord* record)
{
    if (chunkId != controlsChunkId)
        return AAX_ERROR_INVALID_CHUNK_ID;
    // A malformed record leaves no entries, and no parameter is touched.
    if (!mChunkParser.ParseChunkData(record))
        return AAX_ERROR_MALFORMED_CHUNK;

    // Each parameter's entry is looked up once and every value checked before any is set: a lookup
    // goes on from the previous hit, so a second pass over a name given twice could find the other
    // entry, one the check never saw.
    struct Found
    {
        // There is one form per ValueAs branch; it picks which SetValueFrom call the second loop
        // makes.
        enum Form
        {
            real,
            integer,
            flag,
            wide,
            text
        };
        Found(AAX_IParameter* parameter, Form form, double number, std::int32_t whole = 0, AAX_CString words = {})
            : parameter(parameter),
              form(form),
              number(number),
              whole(whole),
              words(std::move(words))
        {
        }
        AAX_IParameter* parameter;
        Form form;
        // Holds the value for the real and wide forms.
        double number;
        // Holds the value for the integer and flag forms.
        std::int32_t whole;
        AAX_CString words;
    };
    std::vector<Found> found;
    std::int32_t count = 0;
    CountParameters(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        auto* parameter = included(i, nullptr, 0);
        if (parameter == nullptr)
            continue;
        const char* identifier = parameter->Identifier();
        float real = 0.0f;
        std::int32_t integer = 0;
        bool flag = false;
        double wide = 0.0;
        AAX_CString text;
        // The same probe order as FillControlsChunk, so each entry is read back with the type it
        // was written with.
        if (parameter->ValueAsFloat(&real))
        {
            if (mChunkParser.ReadDouble(identifier, &wide))
            {
                // For example, a float parameter's entry of 1e40 fails the whole read before any
                // parameter is set.
                if (!usableAsFloat(wide))
                    return AAX_ERROR_MALFORMED_CHUNK;
                found.emplace_back(parameter, Found::real, wide);
            }
        }
        else if (parameter->ValueAsInt32(&integer))
        {
            // A parameter with no entry of its type keeps its current value.
            if (mChunkParser.ReadInt32(identifier, &integer))
                found.emplace_back(parameter, Found::integer, 0.0, integer);
        }
        else if (parameter->ValueAsBool(&flag))
        {
            // Any nonzero stored word becomes true.
            if (mChunkParser.ReadInt32(identifier, &integer))
                found.emplace_back(parameter, Found::flag, 0.0, integer);
        }
        else if (parameter->ValueAsDouble(&wide))
        {
            if (mChunkParser.ReadDouble(identifier, &wide))
                found.emplace_back(parameter, Found::wide, wide);
        }
        else if (parameter->ValueAsString(&text))
        {
            if (mChunkParser.ReadString(identifier, &text))
                found.emplace_back(parameter, Found::text, 0.0, 0, text);
        }
    }

    // This loop runs only after every value has passed its check.
    for (const auto& entry : found)
        switch (entry.form)
        {
        case Found::real:
            // usableAsFloat kept this double within float's range, so the narrowing is defined.
            entry.parameter->SetValueFromFloat(static_cast<float>(entry.number));
            break;
        case Found::integer:
            entry.parameter->SetValueFromInt32(entry.whole);
            break;
        case Found::flag:
            entry.parameter->SetValueFromBool(entry.whole != 0);
            break;
        case Found::wide:
            entry.parameter->SetValueFromDouble(entry.number);
            break;
        case Found::text:
            entry.parameter->SetValueFromString(entry.words);
            break;
        }
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::CompareChunk(const AAX_ChunkRecord* record, bool* equal)
{
    if (record->chunkId != controlsChunkId)
    {
        *equal = true;
        return AAX_SUCCESS;
    }
    *equal = false;
    // The result is not checked: a malformed record leaves no entries, so each included parameter
    // that has a value type fails its lookup and gives unequal. With no included parameters the
    // result is still equal.
    mChunkParser.ParseChunkData(record);

    std::int32_t count = 0;
    CountParameters(&count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const auto* parameter = included(i, "NULL != parameter", 667);
        if (parameter == nullptr)
            continue;
        const char* identifier = parameter->Identifier();
        float real = 0.0f;
        std::int32_t integer = 0;
        bool flag = false;
        double wide = 0.0;
        AAX_CString text;
        double storedWide = 0.0;
        std::int32_t storedInteger = 0;
        AAX_CString storedText;
        bool same = true;
        // Values are compared at float precision, for doubles too: 0.1 and 0.1000000001 count as
        // equal.
        if (parameter->ValueAsFloat(&real))
            same = mChunkParser.ReadDouble(identifier, &storedWide) && static_cast<float>(storedWide) == real;
        else if (parameter->ValueAsInt32(&integer))
            same = mChunkParser.ReadInt32(identifier, &storedInteger) && storedInteger == integer;
        else if (parameter->ValueAsBool(&flag))
            same = mChunkParser.ReadInt32(identifier, &storedInteger) && (storedInteger != 0) == flag;
        else if (parameter->ValueAsDouble(&wide))
            same = mChunkParser.ReadDouble(identifier, &storedWide) &&
                   static_cast<float>(storedWide) == static_cast<float>(wide);
        else if (parameter->ValueAsString(&text))
            same = mChunkParser.ReadString(identifier, &storedText) && storedText == text;
        // The first difference returns with equal still false.
        if (!same)
            return AAX_SUCCESS;
    }
    *equal = true;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::ChangeCount(std::int32_t* count) const
{
    // After the counter wraps negative, the caller's value is left unwritten.
    if (const auto changes = mChangeCount.load(); changes >= 0)
        *count = changes;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::CurveValues(std::uint32_t, const float*, std::uint32_t, float*) const
{
    // Curve values are not provided; the next curve queries also report unimplemented.
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfResult AAX_CEffectParameters::UnnamedQuery42(AcfWord, AcfWord, AcfWord, std::uint32_t* out) const
{
    *out = 0;
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectParameters::UnnamedQuery45(AcfWord)
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfResult AAX_CEffectParameters::CurveIdPair(std::uint32_t, std::uint32_t*, std::uint32_t*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfResult AAX_CEffectParameters::CurveRange(std::uint32_t, float*, float*, float*, float*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfResult AAX_CEffectParameters::FillPageTable(std::uint32_t first, std::uint32_t second, AcfWord,
                                               IACFUnknown* pageTable)
{
    // The hook runs only when the host's object is a page table (its first interface).
    const auto hostTable = AcfRef<IHostPageTable1>::Query(pageTable, aax_host_id::pageTable1);
    if (!hostTable)
        return AAX_SUCCESS;
    // The wrapper lives only for this call, so the hook must not keep its address.
    AAX_VPageTable table(pageTable);
    return PageTableHook(first, second, &table);
}

AcfResult AAX_CEffectParameters::PageTableHook(std::uint32_t, std::uint32_t, AAX_IPageTable*)
{
    // This returns unimplemented, and FillPageTable passes that back to the host.
    return AAX_ERROR_UNIMPLEMENTED;
}

AcfResult AAX_CEffectParameters::InitHook()
{
    // Returning success lets AttachHost go on to the bypass exclusion and the parameter count.
    return AAX_SUCCESS;
}
