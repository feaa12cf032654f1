#pragma once

// Parameter values on their way to the algorithm, as packets the host delivers to its data fields.
// Each packet slot belongs to one field index and may be shared by several identifiers; a change marks the slots of its
// identifier dirty, and a post fills every dirty slot once (through the handler of its first dirty
// entry, identifiers in byte order) and hands it to the host's controller. Adding, marking, posting
// and destruction run under the owner mutex, so marking from one thread and posting from another do
// not overlap; a handler that calls back on the same thread does not deadlock.

#include "hosts/aax/effect/AAX_COwnerMutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AAX_CEffectParameters;
class AAX_IController;

struct AAX_CPacketSlot
{
    explicit AAX_CPacketSlot(std::int32_t fieldIndex) : fieldIndex(fieldIndex) {}

    std::int32_t fieldIndex;
    bool dirty = true;
    std::uint32_t dataSize = 0;
    std::vector<unsigned char> data = std::vector<unsigned char>(8, 0);
};

class AAX_IPacketHandler
{
public:
    virtual ~AAX_IPacketHandler() = default;
    virtual AAX_IPacketHandler* Duplicate() const = 0;
    virtual std::int32_t Invoke(const char* identifier, AAX_CPacketSlot& slot) const = 0;
};

// Calls a member of a target: the one taking the identifier and the slot when given, else the one
// taking the slot alone.
template <typename Target>
class AAX_CPacketHandler final : public AAX_IPacketHandler
{
public:
    using SlotOnly = std::int32_t (Target::*)(AAX_CPacketSlot&);
    using WithIdentifier = std::int32_t (Target::*)(const char*, AAX_CPacketSlot&);

    AAX_CPacketHandler(Target* target, SlotOnly member) : target(target), slotOnly(member) {}
    AAX_CPacketHandler(Target* target, WithIdentifier member) : target(target), withIdentifier(member) {}

    AAX_CPacketHandler* Duplicate() const override { return new AAX_CPacketHandler(*this); }

    std::int32_t Invoke(const char* identifier, AAX_CPacketSlot& slot) const override
    {
        if (withIdentifier != nullptr)
            return (target->*withIdentifier)(identifier, slot);
        if (slotOnly != nullptr)
            return (target->*slotOnly)(slot);
        return nullObjectResult;
    }

private:
    static constexpr std::int32_t nullObjectResult = -20004;

    Target* target;
    SlotOnly slotOnly = nullptr;
    WithIdentifier withIdentifier = nullptr;
};

class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher() = default;
    ~AAX_CPacketDispatcher();

    AAX_CPacketDispatcher(const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator=(const AAX_CPacketDispatcher&) = delete;

    void BindHost(AAX_IController* hostController, AAX_CEffectParameters* effectParameters) noexcept;

    // 0; a negative field index adds nothing and answers AAX_ERROR_INVALID_FIELD_INDEX.
    std::int32_t AddParameterPacket(const char* identifier, std::int32_t fieldIndex, const AAX_IPacketHandler& handler);
    std::int32_t MarkPacketsDirty(const char* identifier, bool dirty);
    // The result of the last post, or 0 when nothing was posted.
    std::int32_t PostDirtyPackets();

    // The default packing: the parameter's value in its first form that answers (bool, float,
    // int32, double), in the machine's byte order.
    std::int32_t PackParameterValue(const char* identifier, AAX_CPacketSlot& slot);

private:
    struct Entry
    {
        AAX_CPacketSlot* slot;
        std::unique_ptr<AAX_IPacketHandler> handler;
    };

    std::map<std::int32_t, std::unique_ptr<AAX_CPacketSlot>> packets;
    std::multimap<std::string, Entry> entries;
    AAX_IController* controller = nullptr;
    AAX_CEffectParameters* effect = nullptr;
    AAX_COwnerMutex mutex;
};
