#pragma once

// One look-and-feel shared by every component of a kind, made on first use and deleted after its
// last user: each component that gets it holds a reference that is dropped by a posted message
// once the component is gone (so the look outlives the component's own destruction). Nothing is
// left to delete when the module unloads, after JUCE has shut down. Message thread; making the
// instance is guarded, so a race from another thread cannot make two.

#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"

#include <memory>
#include <mutex>

namespace tavrin::melvora
{

template <typename Look>
class SharedLookAndFeel
{
public:
    using Maker = std::unique_ptr<Look> (*)();

    // The key marks, in a component's properties, that the component holds this look already.
    SharedLookAndFeel(const char* holderKey, Maker maker) : key(holderKey), make(maker) {}

    // The instance, made when there is none.
    std::shared_ptr<Look> acquire()
    {
        const std::scoped_lock lock(mutex);

        auto look = instance.lock();
        if (look == nullptr)
        {
            look = std::shared_ptr<Look>(make().release());
            instance = look;
        }
        return look;
    }

    // Gives the component the shared look and keeps the look alive for as long as the component.
    Look& applyTo(juce::Component& component)
    {
        auto look = acquire();
        component.setLookAndFeel(look.get());

        if (!component.getProperties().contains(key))
        {
            component.getProperties().set(key, true);
            ComponentOwnedObjectDeleteHelper<Hold>::attach(component, std::make_unique<Hold>(Hold{look}));
        }
        return *look;
    }

    // The instance if one exists now; for tests of the lifetime.
    std::shared_ptr<Look> current() const
    {
        const std::scoped_lock lock(mutex);
        return instance.lock();
    }

private:
    struct Hold
    {
        std::shared_ptr<Look> look;
    };

    const char* key;
    Maker make;
    mutable std::mutex mutex;
    std::weak_ptr<Look> instance;
};

} // namespace tavrin::melvora
