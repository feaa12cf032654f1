#pragma once

// The base of every object of the test host: a reference count that starts at 1 (the creator's),
// the identifiers the object answers, and a count of the host's live objects, so that a test sees
// whether the module let go of every host reference it took.
//
// Threads: counts are atomic; what an object records is guarded by its own lock where the module
// may call it from the audio thread.

#include "hosts/aax/acf/HostInterfaces.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace aax_test_host
{

std::int32_t LiveHostObjects() noexcept;

namespace detail
{
void CountHostObject(int change) noexcept;
}

template <typename Top>
class HostObject : public Top
{
public:
    HostObject() noexcept { detail::CountHostObject(+1); }
    virtual ~HostObject() { detail::CountHostObject(-1); }

    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    AcfResult QueryInterface(const AcfUid& iid, void** out) override
    {
        if (out == nullptr)
            return acfNoInterface;
        *out = nullptr;
        const std::optional<IACFUnknown*> answer = iid == iidUnknown ? static_cast<IACFUnknown*>(this) : Find(iid);
        if (!answer)
            return acfNoInterface;
        if (*answer != nullptr) // a host may also answer success with nothing
            (*answer)->AddRef();
        *out = *answer;
        return 0;
    }

    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++mReferences); }

    std::uint32_t Release() override
    {
        const int count = --mReferences;
        if (count == 0)
            delete this;
        return static_cast<std::uint32_t>(count);
    }

    int References() const noexcept { return mReferences.load(); }

protected:
    // Answers the identifier with this object.
    void Answer(const AcfUid& iid) { mAnswers.emplace_back(iid, static_cast<IACFUnknown*>(this)); }
    // Answers the identifier with another host object (which the query then references), or with
    // success and null.
    void AnswerWith(const AcfUid& iid, IACFUnknown* object) { mAnswers.emplace_back(iid, object); }
    void StopAnswering(const AcfUid& iid)
    {
        std::erase_if(mAnswers, [&](const auto& entry) { return entry.first == iid; });
    }

private:
    std::optional<IACFUnknown*> Find(const AcfUid& iid) const
    {
        for (const auto& [known, object] : mAnswers)
            if (known == iid)
                return object;
        return std::nullopt;
    }

    std::atomic<int> mReferences{1};
    std::vector<std::pair<AcfUid, IACFUnknown*>> mAnswers;
};

// One reference to a test-host object, as the test holds it.
template <typename Object>
class HostRef
{
public:
    HostRef() = default;
    explicit HostRef(Object* adopted) noexcept : mObject(adopted) {}
    ~HostRef()
    {
        if (mObject != nullptr)
            mObject->Release();
    }
    HostRef(HostRef&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    HostRef& operator=(HostRef&& other) noexcept
    {
        std::swap(mObject, other.mObject);
        return *this;
    }
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;

    Object* Get() const noexcept { return mObject; }
    Object* operator->() const noexcept { return mObject; }
    Object& operator*() const noexcept { return *mObject; }

private:
    Object* mObject = nullptr;
};

template <typename Object, typename... Arguments>
HostRef<Object> MakeHostObject(Arguments&&... arguments)
{
    return HostRef<Object>(new Object(std::forward<Arguments>(arguments)...));
}

} // namespace aax_test_host
