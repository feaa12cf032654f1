/*
 * Implements the packet dispatcher. Each registration stores its own copy of a handler, and all
 * registrations for one field index share a single slot. Marking sets the dirty flag on every slot
 * of an identifier. A post walks the entries in key order, runs each dirty slot's handler, checks
 * the bytes it left, hands them to the host controller and clears the flag. PackParameterValue is
 * the default handler body; it reads the value back through the bound effect.
 */
#include "hosts/aax/effect/AAX_CPacketDispatcher.h"

#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"
#include "hosts/aax/effect/AAX_CEffectParameters.h"

#include <cstring>

namespace
{
template <typename Value>
void pack(AAX_CPacketSlot& slot, Value value)
{
    // Resizing rather than only writing means the buffer holds exactly the packed bytes: a float
    // shrinks the initial 8 bytes to 4, a double keeps 8.
    slot.data.resize(sizeof(Value), 0);
    std::memcpy(slot.data.data(), &value, sizeof(Value));
    slot.dataSize = sizeof(Value);
}
} // namespace

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    // Taking the mutex here makes teardown wait for a mark or post running on another thread
    // before the slots and handlers are freed.
    AAX_CScopedOwnerLock lock(mutex);
    entries.clear();
    packets.clear();
}

void AAX_CPacketDispatcher::BindHost(AAX_IController* hostController, AAX_CEffectParameters* effectParameters) noexcept
{
    // Neither pointer is owned, and binding takes no lock, so it must not overlap a post.
    controller = hostController;
    effect = effectParameters;
}

std::int32_t AAX_CPacketDispatcher::AddParameterPacket(const char* identifier, std::int32_t fieldIndex,
                                                       const AAX_IPacketHandler& handler)
{
    AAX_CScopedOwnerLock lock(mutex);
    // A slot-less entry could be neither filled nor posted.
    if (fieldIndex < 0 || identifier == nullptr)
        return AAX_ERROR_INVALID_FIELD_INDEX;

    // Each entry owns its own copy, so the caller's handler may be a temporary.
    std::unique_ptr<AAX_IPacketHandler> copy(handler.Duplicate());
    // A new field index gets a slot that the packets map owns; entries only keep its raw pointer,
    // which stays valid because the slot is heap-held.
    auto& slot = packets[fieldIndex];
    if (slot == nullptr)
        slot = std::make_unique<AAX_CPacketSlot>(fieldIndex);
    // Equal keys go after the ones already there, so entries of one identifier keep their order.
    entries.emplace(identifier, Entry{slot.get(), std::move(copy)});
    return AAX_SUCCESS;
}

std::int32_t AAX_CPacketDispatcher::MarkPacketsDirty(const char* identifier, bool dirty)
{
    AAX_CScopedOwnerLock lock(mutex);
    if (identifier == nullptr)
        return AAX_SUCCESS;
    // A null identifier was refused above, because building the std::string key from it is not
    // allowed.
    const auto [first, last] = entries.equal_range(identifier);
    for (auto entry = first; entry != last; ++entry)
        entry->second.slot->dirty = dirty;
    return AAX_SUCCESS;
}

std::int32_t AAX_CPacketDispatcher::PostDirtyPackets()
{
    AAX_CScopedOwnerLock lock(mutex);
    std::int32_t result = AAX_SUCCESS;
    // For a slot shared by two identifiers, only the first dirty entry in key order fills and
    // posts it. Clearing the flag at the end of the loop makes later entries skip the slot.
    for (auto& [identifier, entry] : entries)
    {
        auto& slot = *entry.slot;
        if (!slot.dirty)
            continue;
        // When a handler fails, nothing is posted and the result is not changed, yet the slot is
        // still cleared below, so it waits for the next mark.
        if (entry.handler->Invoke(identifier.c_str(), slot) == AAX_SUCCESS)
        {
            // A handler that left fewer bytes than it announced (or none) gets nothing posted: the
            // host would read past the buffer.
            if (slot.dataSize == 0 || slot.dataSize > slot.data.size())
                result = AAX_ERROR_POST_PACKET_FAILED;
            else if (controller == nullptr)
                result = AAX_ERROR_NULL_OBJECT;
            else
                result = controller->PostPacket(slot.fieldIndex, slot.data.data(), slot.dataSize);
        }
        slot.dirty = false;
    }
    // An earlier failure is overwritten by a later successful post.
    return result;
}

std::int32_t AAX_CPacketDispatcher::PackParameterValue(const char* identifier, AAX_CPacketSlot& slot)
{
    AAX_IParameter* parameter = nullptr;
    // Without BindHost the effect pointer is null and no value can be packed.
    if (effect == nullptr || effect->ParameterById(identifier, &parameter) != AAX_SUCCESS || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool flag = false;
    float real = 0.0f;
    std::int32_t integer = 0;
    double wide = 0.0;
    // A bool goes out as a 4-byte int32, for example true becomes 1.
    if (parameter->ValueAsBool(&flag))
        pack<std::int32_t>(slot, flag ? 1 : 0);
    else if (parameter->ValueAsFloat(&real))
        pack(slot, real);
    else if (parameter->ValueAsInt32(&integer))
        pack(slot, integer);
    else if (parameter->ValueAsDouble(&wide))
        pack(slot, wide);
    else
        return AAX_ERROR_NULL_OBJECT;
    return AAX_SUCCESS;
}
