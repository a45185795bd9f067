/*
 * Connects a plug-in's GUI object to the host and to its effect's parameters. Initialize builds
 * controller and transport wrappers, looks up the parameter interface and then creates the view
 * contents on the UI thread. BindViewContainer mounts or unmounts the native view on the UI
 * thread; after mounting, it pushes every parameter to the new view through UpdateAllParameters
 * and RefreshParameter. The wrappers and the interface are null before Initialize and after
 * Uninitialize, which unbinds the view before ReleaseAll runs.
 */
#include "AAX_CEffectGUI.h"

#include "AAX_Assert.h"
#include "AAX_CString.h"
#include "AAX_HostInput.h"
#include "AAX_UIThread.h"
#include "AAX_VController.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    // The derived class's DeleteViewContainer can no longer run here: a view
    // still mounted was given back by the derived destructor (JUCE's does).
    ReleaseAll();
    // ReleaseAll leaves the view container wrapper alone, so it is freed here. A container still
    // bound at this point is freed without DeleteViewContainer.
    delete mViewContainerWrapper;
    mViewContainerWrapper = nullptr;
}

// The interface pointer is cleared before Release, so nothing reached during Release sees a
// reference that is already being given up. Every pointer ends null, so a second call does
// nothing.
void AAX_CEffectGUI::ReleaseAll()
{
    if (mEffectParametersIface != nullptr)
    {
        auto* effect = mEffectParametersIface;
        mEffectParametersIface = nullptr;
        effect->Release();
    }

    delete mControllerWrapper;
    mControllerWrapper = nullptr;
    delete mTransportWrapper;
    mTransportWrapper = nullptr;
}

// Only the GUI interface ID is answered here, and a reference is added for the caller. Other IDs
// go to the base, and a null out pointer gets no interface.
ACFRESULT AAX_CEffectGUI::AnswerQuery (const acfIID& iid, void** out)
{
    if (out == nullptr)
        return kACFErrNoInterface;

    if (iid == kEffectGUIIID)
    {
        auto* self = static_cast<AAX_IEffectGUI*> (this);
        *out = self;
        self->AddRef();
        return kACFNoError;
    }

    return CACFUnknown::AnswerQuery (iid, out);
}

// The final destruction runs through AAX_RunOnUIThread, so the destructors are run by the UI
// thread's code rather than by whichever thread dropped the last reference.
void AAX_CEffectGUI::DestroySelf()
{
    AAX_RunOnUIThread ([this] { CACFUnknown::DestroySelf(); });
}

// The controller wrapper is made even for a null controller, but the parameter interface and the
// transport are set only for a non-null one.
AAX_Result AAX_CEffectGUI::Initialize (IACFUnknown* controller)
{
    // A second Initialize replaces the first one's references instead of leaking them.
    ReleaseAll();

    mControllerWrapper = new AAX_VController (controller);

    if (controller == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;

    void* effect = nullptr;

    // QueryInterface hands back the ACF interface pointer, so it is cast to that type first and
    // then to the parameters interface. ReleaseAll gives the reference back.
    if (controller->QueryInterface (kEffectParametersIID, &effect) == kACFNoError)
        mEffectParametersIface = static_cast<AAX_IEffectParameters*> (static_cast<AAX_IACFEffectParameters*> (effect));

    mTransportWrapper = new AAX_VTransport (controller);

    // This runs after every wrapper exists, so CreateViewContents can already reach Controller()
    // and Transport().
    AAX_RunOnUIThread ([this] { CreateViewContents(); });
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    if (mViewContainerWrapper != nullptr)
        static_cast<AAX_IACFEffectGUI*> (this)->BindViewContainer (nullptr);

    ReleaseAll();
    return AAX_SUCCESS;
}

// All the work runs on the UI thread, and the host pointer is captured by value. Null unmounts the
// view and frees the wrapper. A non-null container replaces any earlier wrapper, and the view is
// then created and refreshed with every parameter.
AAX_Result AAX_CEffectGUI::BindViewContainer (IACFUnknown* viewContainer)
{
    AAX_RunOnUIThread ([this, viewContainer]
    {
        if (viewContainer == nullptr)
        {
            DeleteViewContainer();
            delete mViewContainerWrapper;
            mViewContainerWrapper = nullptr;
            return;
        }

        // The new wrapper is installed before the old one is deleted, so mViewContainerWrapper
        // never holds a freed pointer.
        auto* previous = mViewContainerWrapper;
        mViewContainerWrapper = new AAX_VViewContainer (viewContainer);
        delete previous;

        CreateViewContainer();
        UpdateAllParameters();
    });

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::FetchViewSize (AAX_Point* size) const
{
    if (size == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    return GetViewSize (size);
}

// An identifier that is null or not UTF-8 names no parameter; JUCE's
// overrides look identifiers up without testing them, so the base answers it.
AAX_Result AAX_CEffectGUI::RefreshParameter (AAX_CParamID identifier)
{
    // The qualified call reaches the base's own ParameterUpdated without virtual dispatch, so an
    // unreadable identifier never reaches an override.
    return ! AAX_IsReadableHostText (identifier) ? AAX_CEffectGUI::ParameterUpdated (identifier)
                                                 : ParameterUpdated (identifier);
}

AAX_Result AAX_CEffectGUI::ShowControlHighlight (AAX_CParamID identifier, AAX_CHostBoolean highlighted, AAX_EHighlightColor colour)
{
    // Any nonzero host value counts as on; for example, 2 becomes true.
    const AAX_CBoolean on = highlighted != 0;

    return ! AAX_IsReadableHostText (identifier) ? AAX_CEffectGUI::SetControlHighlightInfo (identifier, on, colour)
                                                 : SetControlHighlightInfo (identifier, on, colour);
}

// Parameters are refreshed through the interface method, so their identifiers pass the same check
// as host calls. An index whose ID cannot be fetched is skipped. With no interface, or with a
// failed count, nothing is refreshed.
void AAX_CEffectGUI::UpdateAllParameters()
{
    if (mEffectParametersIface == nullptr)
        return;

    int32_t count = 0;

    if (mEffectParametersIface->CountParameters (&count) != AAX_SUCCESS)
    {
        AAX_EmitTrace (kAAX_Trace_Priority_ParameterCount,
                       "AAX_CEffectGUI::UpdateAllParameters - error getting the number of parameters");
        return;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        AAX_CString identifier;

        if (mEffectParametersIface->FetchParameterIDAt (i, &identifier) == AAX_SUCCESS)
            static_cast<AAX_IACFEffectGUI*> (this)->RefreshParameter (identifier.TextPointer());
    }
}

AAX_IController* AAX_CEffectGUI::Controller()                    { return mControllerWrapper; }
AAX_ITransport* AAX_CEffectGUI::Transport()                      { return mTransportWrapper; }
AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer()           { return mViewContainerWrapper; }
const AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer() const { return mViewContainerWrapper; }

void* AAX_CEffectGUI::GetViewContainerPtr()
{
    return mViewContainerWrapper != nullptr ? mViewContainerWrapper->FetchNativeView() : nullptr;
}

AAX_EViewContainer_Type AAX_CEffectGUI::GetViewContainerType()
{
    return mViewContainerWrapper != nullptr ? (AAX_EViewContainer_Type) mViewContainerWrapper->FetchContainerKind()
                                            : AAX_eViewContainer_Type_NULL;
}
