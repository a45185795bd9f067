#pragma once

// Base of the host-facing GUI object of one plug-in instance. JUCE's AAX
// client derives its GUI from it.
//
// The host calls the interface operations (AAX_IACFEffectGUI). The view
// hooks and the operations JUCE replaces carry JUCE's names:
//
//   host operation / hook        JUCE's name
//   FetchViewSize                GetViewSize
//   RefreshParameter             ParameterUpdated
//   ShowControlHighlight         SetControlHighlightInfo
//   (end of Initialize)          CreateViewContents
//   (container bound)            CreateViewContainer
//   (container unbound)          DeleteViewContainer
//   native view, container kind  GetViewContainerPtr, GetViewContainerType
//   container, effect            GetViewContainer, GetEffectParameters
//
// Building, mounting and unmounting the view, and destroying the object, run
// through AAX_RunUITask, on the thread where the module's windows live.

#include "AAX_IEffectGUI.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_ITransport.h"
#include "AAX_IViewContainer.h"
#include "CACFUnknown.h"

class AAX_VController;
class AAX_VTransport;
class AAX_VViewContainer;

class AAX_CEffectGUI : public AAX_IEffectGUI, public CACFUnknown
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    AAX_CEffectGUI (const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator= (const AAX_CEffectGUI&) = delete;

    ACF_DELEGATE_UNKNOWN_TO_CONTROLLER

    ACFRESULT AnswerQuery (const acfIID& iid, void** out) override;
    void DestroySelf() override;

    // Host interface.
    AAX_Result Initialize (IACFUnknown* controller) override;
    AAX_Result Uninitialize() override;
    AAX_Result SpareCallA() override { return AAX_SUCCESS; }
    AAX_Result BindViewContainer (IACFUnknown* viewContainer) override;
    AAX_Result FetchViewSize (AAX_Point* size) const override;
    AAX_Result SpareCallB() override { return AAX_SUCCESS; }
    AAX_Result SpareCallC() override { return AAX_SUCCESS; }
    AAX_Result RefreshParameter (AAX_CParamID identifier) override;
    AAX_Result SpareCallD() override { return AAX_ERROR_NULL_OBJECT; }
    AAX_Result ShowControlHighlight (AAX_CParamID identifier, AAX_CHostBoolean highlighted, AAX_EHighlightColor colour) override;

    // Operations and hooks a derived class provides (JUCE's names).
    virtual AAX_Result GetViewSize (AAX_Point*) const { return AAX_SUCCESS; }
    virtual AAX_Result ParameterUpdated (AAX_CParamID) { return AAX_SUCCESS; }
    virtual AAX_Result SetControlHighlightInfo (AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor) { return AAX_SUCCESS; }
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;
    virtual void UpdateAllParameters();

    AAX_IController* Controller();
    AAX_IEffectParameters* GetEffectParameters()            { return mEffectParametersIface; }
    const AAX_IEffectParameters* GetEffectParameters() const { return mEffectParametersIface; }
    AAX_IViewContainer* GetViewContainer();
    const AAX_IViewContainer* GetViewContainer() const;
    AAX_ITransport* Transport();
    void* GetViewContainerPtr();
    AAX_EViewContainer_Type GetViewContainerType();

private:
    void ReleaseAll();

    AAX_VController* mControllerWrapper = nullptr;
    AAX_IEffectParameters* mEffectParametersIface = nullptr;
    AAX_VViewContainer* mViewContainerWrapper = nullptr;
    AAX_VTransport* mTransportWrapper = nullptr;
};
