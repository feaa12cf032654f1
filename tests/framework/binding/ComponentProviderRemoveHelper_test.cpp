/*
 * Runs one set of typed tests over eight widget/provider kinds. The tests destroy the widget, the
 * binding or the provider first, in every ownership arrangement, and check that nothing dangles.
 * Each Case struct supplies the widget type and value type, factories for the widget and the
 * provider, an optional validation for the binding, a user-style change and a second value. The
 * fixture creates the binding, a recording watcher and the widget. attach() decides who owns the
 * provider: the binding itself, or the fixture's array. A last fixture deletes providers from
 * inside a notification while the binding is still iterating.
 */
#include "framework/binding/ComponentProviderRemoveHelper.h"

#include "framework/binding/AllowedValuesAwareComboBoxProvider.h"
#include "framework/binding/ButtonProvider.h"
#include "framework/binding/ComboBoxProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/IncrementDecrementButtonProvider.h"
#include "framework/binding/LabelProvider.h"
#include "framework/binding/SliderProvider.h"
#include "framework/binding/ToggleButtonProvider.h"
#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

#include <memory>

// Whichever of widget, provider and binding goes first, the others stay usable. The faults these
// catch are reads of freed memory, which AddressSanitizer reports.

namespace
{
using tavrin::AllowedValuesValidation;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::Provider;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// One widget kind with its provider: how to build them, and how the user changes the widget.
struct ComboBoxCase
{
    using Value = int;
    using Widget = juce::ComboBox;
    static std::unique_ptr<Widget> makeWidget()
    {
        auto box = std::make_unique<juce::ComboBox>("box");
        // The items get the IDs 1, 2 and 3.
        box->addItemList({"a", "b", "c"}, 1);
        return box;
    }
    // The provider is returned as a raw pointer; attach() hands it to the binding together with
    // the chosen owner.
    static Provider<int>* makeProvider(Widget& w) { return new tavrin::DataBinding::ComboBoxProvider<int>(w); }
    static void prepare(Binding<int>&) {}
    // ID 3 is position 2, which differs from the value 0 pushed at attachment, so the binding
    // records a change.
    static void userChange(Widget& w) { w.setSelectedId(3, juce::sendNotificationSync); }
    static int otherValue() { return 1; }
};

struct AllowedValuesComboBoxCase : ComboBoxCase
{
    static Provider<int>* makeProvider(Widget& w)
    {
        return new tavrin::DataBinding::AllowedValuesAwareComboBoxProvider<int>(w);
    }
    // This validation admits only the values 0 and 1, so the user change below selects ID 2
    // instead of ID 3.
    static void prepare(Binding<int>& b) { b.setValidation(new AllowedValuesValidation<int>({{0, "A"}, {1, "B"}})); }
    static void userChange(Widget& w) { w.setSelectedId(2, juce::sendNotificationSync); }
};

struct ButtonCase
{
    using Value = int;
    using Widget = juce::TextButton;
    static std::unique_ptr<Widget> makeWidget() { return std::make_unique<juce::TextButton>("button"); }
    static Provider<int>* makeProvider(Widget& w) { return new tavrin::DataBinding::ButtonProvider<int>(w, 2); }
    static void prepare(Binding<int>&) {}
    static void userChange(Widget& w) { w.triggerClick(); }
    static int otherValue() { return 1; }
};

struct ToggleButtonCase
{
    using Value = bool;
    using Widget = juce::ToggleButton;
    static std::unique_ptr<Widget> makeWidget() { return std::make_unique<juce::ToggleButton>("toggle"); }
    static Provider<bool>* makeProvider(Widget& w) { return new tavrin::DataBinding::ToggleButtonProvider(w); }
    static void prepare(Binding<bool>&) {}
    static void userChange(Widget& w) { w.triggerClick(); }
    static bool otherValue() { return true; }
};

struct SliderCase
{
    using Value = float;
    using Widget = juce::Slider;
    static std::unique_ptr<Widget> makeWidget() { return std::make_unique<juce::Slider>("slider"); }
    static Provider<float>* makeProvider(Widget& w) { return new tavrin::DataBinding::SliderProvider<float>(w); }
    static void prepare(Binding<float>&) {}
    static void userChange(Widget& w)
    {
        // The value is set inside a drag-start/drag-end pair, the way a user drag would set it.
        const juce::Slider::ScopedDragNotification drag(w);
        w.setValue(3.0, juce::sendNotificationSync);
    }
    static float otherValue() { return 1.0f; }
};

struct LabelCase
{
    using Value = int;
    using Widget = juce::Label;
    static std::unique_ptr<Widget> makeWidget() { return std::make_unique<juce::Label>("label"); }
    static Provider<int>* makeProvider(Widget& w) { return new tavrin::DataBinding::LabelProvider<int>(w); }
    static void prepare(Binding<int>&) {}
    static void userChange(Widget& w) { w.setText("4", juce::sendNotificationSync); }
    static int otherValue() { return 1; }
};

template <typename T>
struct IncrementButtonCase
{
    using Value = T;
    using Widget = juce::TextButton;
    using Stepper = tavrin::DataBinding::IncrementDecrementButtonProvider<T>;
    static std::unique_ptr<Widget> makeWidget() { return std::make_unique<juce::TextButton>("up"); }
    static Provider<T>* makeProvider(Widget& w) { return new Stepper(w, Stepper::Increment); }
    static void prepare(Binding<T>&) {}
    static void userChange(Widget& w) { w.triggerClick(); }
    static T otherValue() { return T(5); }
};

template <typename Case>
class ComponentProviderLifetimeTest : public tavrin::test::WidgetFixture
{
protected:
    using Value = typename Case::Value;

    ComponentProviderLifetimeTest()
    {
        // The validation is in place before any provider is attached, so the pushes at attachment
        // already see it.
        Case::prepare(*binding);
        // The watcher is added without a push, so its calls count only the changes made after this
        // point.
        binding->addProvider(watcher, &owned, false);
    }

    Provider<Value>* attach(bool bindingOwnsIt)
    {
        auto* provider = Case::makeProvider(*widget);
        // A null owner array leaves the provider with the binding; otherwise the fixture's array
        // owns and deletes it. In both cases the current value is pushed to the widget.
        binding->addProvider(provider, bindingOwnsIt ? nullptr : &owned, true);
        return provider;
    }

    void userChanges()
    {
        Case::userChange(*widget);
        // Button clicks through triggerClick arrive as queued messages, so pending messages are
        // dispatched before the test checks what the change reached.
        dispatchPending();
    }

    // The members are destroyed in reverse order: binding, then widget, then the owned array. So
    // by default the array deletes its providers after both the binding and the widget are gone.
    juce::OwnedArray<ProviderBase> owned;
    std::unique_ptr<typename Case::Widget> widget = Case::makeWidget();
    std::unique_ptr<Binding<Value>> binding = std::make_unique<Binding<Value>>("value");
    tavrin::test::RecordingProvider<Value>* watcher = new tavrin::test::RecordingProvider<Value>("watcher");
};

using Cases = ::testing::Types<ComboBoxCase, AllowedValuesComboBoxCase, ButtonCase, ToggleButtonCase, SliderCase,
                               LabelCase, IncrementButtonCase<int>, IncrementButtonCase<float>>;
// Every test below runs once for each case listed in Cases.
TYPED_TEST_SUITE(ComponentProviderLifetimeTest, Cases);

TYPED_TEST(ComponentProviderLifetimeTest, UserChangeReachesTheBinding)
{
    this->attach(false);
    this->userChanges();
    ASSERT_EQ(this->watcher->calls.size(), 1u);
    EXPECT_EQ(this->watcher->calls[0].sourceType, Source::Component);
}

TYPED_TEST(ComponentProviderLifetimeTest, DeletedWidgetDeletesTheProviderTheBindingOwns)
{
    // A weak reference lets the test see that the provider was deleted without keeping a dangling
    // pointer.
    const juce::WeakReference<Provider<typename TestFixture::Value>> provider(this->attach(true));

    // Destroying the widget must make the binding-owned provider delete itself.
    this->widget.reset();

    EXPECT_EQ(provider.get(), nullptr);
    // The binding must no longer reach the deleted provider, and it still stores the new value.
    this->binding->setValue(TypeParam::otherValue(), Source::Internal);
    EXPECT_EQ(this->binding->getValue(), TypeParam::otherValue());
}

TYPED_TEST(ComponentProviderLifetimeTest, DeletedWidgetDetachesTheProviderOfAnArray)
{
    auto* provider = this->attach(false);

    this->widget.reset();

    // A provider that the array owns stays alive but is detached from the binding.
    EXPECT_EQ(provider->getBinding(), nullptr);
    this->binding->setValue(TypeParam::otherValue(), Source::Internal);
    this->owned.clear(); // deleting the provider now must not reach for the widget
}

TYPED_TEST(ComponentProviderLifetimeTest, DeletedBindingLeavesTheWidgetSafe)
{
    auto* provider = this->attach(false);

    // Destroying the binding detaches the provider, which the array still holds.
    this->binding.reset();

    EXPECT_EQ(provider->getBinding(), nullptr);
    this->userChanges(); // reaches a detached provider, which does nothing
    this->widget.reset();
    this->owned.clear();
}

TYPED_TEST(ComponentProviderLifetimeTest, BindingDeletingItsProviderUnhooksTheWidget)
{
    this->attach(true);

    // The binding deletes the provider it owns, and that provider must stop listening to the
    // widget, which is still alive.
    this->binding.reset();

    this->userChanges(); // nobody listens any more
    this->widget.reset();
}

TYPED_TEST(ComponentProviderLifetimeTest, DeletedProviderNoLongerHearsTheWidget)
{
    auto* provider = this->attach(false);
    // Passing true deletes the provider. A later user change must neither reach freed memory nor
    // reach the binding.
    this->owned.removeObject(provider, true);

    this->userChanges();

    EXPECT_TRUE(this->watcher->calls.empty());
}
} // namespace

// A panel whose own value closes it: the notification that reaches its providers deletes them
// while the binding is still walking its list.
class ProviderDeletedMidNotification : public tavrin::test::WidgetFixture
{
protected:
    // A component that owns a box and two providers bound to the same binding. When the value
    // changes, its generic provider deletes the whole panel through the unique_ptr that holds it,
    // which also deletes the box and both providers during the binding's notification loop.
    struct ClosingPanel : juce::Component
    {
        // Both providers go into the panel's own array and are attached without a push, so
        // constructing the panel does not already call valueChosen.
        ClosingPanel(std::unique_ptr<ClosingPanel>& holderOfThis, Binding<int>& binding) : holder(holderOfThis)
        {
            box.addItemList({"a", "b", "c"}, 1);
            binding.addProvider(new tavrin::DataBinding::GenericProvider<int>("ClosingPanel::valueChosen", this,
                                                                              &ClosingPanel::valueChosen),
                                &providers, false);
            binding.addProvider(new tavrin::DataBinding::ComboBoxProvider<int>(box), &providers, false);
        }

        // Resetting the holder destroys this panel, and with it the providers array, while the
        // binding is still calling providers.
        void valueChosen(const tavrin::DataBinding::ValueChangedEvent<int>&) { holder.reset(); }

        std::unique_ptr<ClosingPanel>& holder;
        juce::ComboBox box;
        juce::OwnedArray<ProviderBase> providers;
    };

    Binding<int> binding{"choice"};
    tavrin::test::RecordingProvider<int>* before = new tavrin::test::RecordingProvider<int>("before");
    // before and after sit around the panel in the binding's list, so the panel's providers are
    // removed from the middle of it.
    std::unique_ptr<ClosingPanel> panel;
    tavrin::test::RecordingProvider<int>* after = new tavrin::test::RecordingProvider<int>("after");
};

TEST_F(ProviderDeletedMidNotification, LaterProvidersAreStillToldAndTheListStaysWhole)
{
    binding.addProvider(before, false);
    // The panel receives a reference to the pointer that will own it, so it can reset that pointer
    // itself.
    panel = std::make_unique<ClosingPanel>(panel, binding);
    binding.addProvider(after, false);

    // The value 2 reaches valueChosen, which destroys the panel, and the notification must then go
    // on to after.
    binding.setValue(2, Source::Internal);

    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(before->calls.size(), 1u);
    EXPECT_EQ(after->calls.size(), 1u);

    // A second change shows that the list holds no stale entries: before and after are each called
    // exactly once more.
    binding.setValue(1, Source::Internal);
    EXPECT_EQ(before->calls.size(), 2u);
    EXPECT_EQ(after->calls.size(), 2u);
}
