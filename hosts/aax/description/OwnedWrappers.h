#pragma once

// The wrappers that a description wrapper made through its New... operations: it owns them and
// deletes them, in set order, before it lets go of its own host references.

#include <memory>
#include <set>

template <typename Wrapper>
class OwnedWrappers
{
public:
    OwnedWrappers() = default;
    ~OwnedWrappers() { Clear(); }

    OwnedWrappers(const OwnedWrappers&) = delete;
    OwnedWrappers& operator=(const OwnedWrappers&) = delete;

    // Takes ownership; answers the wrapper, or null for null.
    Wrapper* Keep(std::unique_ptr<Wrapper> wrapper)
    {
        if (wrapper == nullptr)
            return nullptr;
        mWrappers.insert(wrapper.get()); // may throw; then the unique_ptr still owns it
        return wrapper.release();
    }

    void Clear() noexcept
    {
        for (Wrapper* wrapper : mWrappers)
            delete wrapper;
        mWrappers.clear();
    }

    std::size_t Size() const noexcept { return mWrappers.size(); }

private:
    std::set<Wrapper*> mWrappers;
};
