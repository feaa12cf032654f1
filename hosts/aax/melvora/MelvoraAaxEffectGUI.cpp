/*
 * Shows the plug-in's editor inside the host's native view container. AttachView finds the
 * effect-parameters object, builds the editor on the module's message thread and reports its size
 * to the host. DetachView and the destructor close it on that thread too. ViewSize reads the
 * editor's current bounds, or zeros without one.
 */
#include "hosts/aax/melvora/MelvoraAaxEffectGUI.h"

#include "hosts/aax/effect/AAX_IACFEffectParameters.h"
#include "hosts/aax/melvora/MelvoraAaxEffectParameters.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/runtime/AAX_VViewContainer.h"
#include "plugin/processor/MelvoraPlugin.h"

namespace
{
// Runs step on the message thread and waits for it to finish, which is why passing step by address
// stays valid.
template <typename Step>
void onMessageThread(Step&& step)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* context) -> void*
        {
            (*static_cast<Step*>(context))();
            return nullptr;
        },
        &step);
}
} // namespace

IACFUnknown* MelvoraAaxEffectGUI::Create()
{
    try
    {
        auto* created = new MelvoraAaxEffectGUI();
        return created->GetPrivateUnknown();
    }
    catch (...)
    {
        return nullptr;
    }
}

MelvoraAaxEffectGUI::~MelvoraAaxEffectGUI()
{
    // The base cannot call DetachView once this part is gone: the editor goes here.
    closeEditor();
}

MelvoraAaxEffectParameters* MelvoraAaxEffectGUI::effect() const
{
    auto* parameters = EffectParameters();
    void* own = nullptr;
    if (parameters == nullptr || parameters->QueryInterface(MelvoraAaxEffectParameters::ownIid, &own) != AAX_SUCCESS)
        return nullptr;
    auto* found = static_cast<MelvoraAaxEffectParameters*>(own);
    // The base's reference keeps it alive while the host is attached.
    found->Release();
    return found;
}

void MelvoraAaxEffectGUI::AttachView()
{
    auto* parameters = effect();
    // Only a native container gets an editor, and a second attach while one exists does nothing.
    if (parameters == nullptr || ViewContainerKind() != aaxViewKindNative || editor != nullptr)
        return;
    auto* parent = ViewContainerHandle();
    onMessageThread(
        [&]
        {
            editor.reset(parameters->plugin().createEditorIfNeeded());
            if (editor == nullptr)
                return;
            editor->setVisible(true);
            editor->addToDesktop(0, parent);
        });
    // The editor stays null if the plug-in made none; the host's view size is then left unchanged.
    if (editor != nullptr)
    {
        const float size[2] = {float(editor->getWidth()), float(editor->getHeight())};
        ViewContainer()->SetViewSize(size);
    }
}

void MelvoraAaxEffectGUI::DetachView()
{
    closeEditor();
}

void MelvoraAaxEffectGUI::closeEditor()
{
    if (editor == nullptr)
        return;
    // The null check spares a message-thread round trip when no editor is open.
    onMessageThread([this] { editor.reset(); });
}

AcfResult MelvoraAaxEffectGUI::ViewSize(float* widthHeight) const
{
    if (widthHeight == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    widthHeight[0] = editor != nullptr ? float(editor->getWidth()) : 0.0f;
    widthHeight[1] = editor != nullptr ? float(editor->getHeight()) : 0.0f;
    return AAX_SUCCESS;
}
