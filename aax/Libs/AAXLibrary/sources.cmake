# Sources of the AAX binding library (no JUCE). Each engineer keeps to a block.
set(_zel_aax_src ${CMAKE_CURRENT_LIST_DIR}/source)

# Module entry, component model, results, diagnostics and host wrappers.
set(ZEL_AAX_LIBRARY_SOURCES
    ${_zel_aax_src}/AAX_Assert.cpp
    ${_zel_aax_src}/AAX_CheckedResult.cpp
    ${_zel_aax_src}/AAX_CString.cpp
    ${_zel_aax_src}/AAX_Errors.cpp
    ${_zel_aax_src}/AAX_Exception.cpp
    ${_zel_aax_src}/AAX_HostInput.cpp
    ${_zel_aax_src}/AAX_HostInterfaces.cpp
    ${_zel_aax_src}/AAX_Init.cpp
    ${_zel_aax_src}/AAX_VAutomationDelegate.cpp
    ${_zel_aax_src}/AAX_VCollection.cpp
    ${_zel_aax_src}/AAX_VComponentDescriptor.cpp
    ${_zel_aax_src}/AAX_VController.cpp
    ${_zel_aax_src}/AAX_VDescriptionHost.cpp
    ${_zel_aax_src}/AAX_VEffectDescriptor.cpp
    ${_zel_aax_src}/AAX_VFeatureInfo.cpp
    ${_zel_aax_src}/AAX_VHostServices.cpp
    ${_zel_aax_src}/AAX_VPageTable.cpp
    ${_zel_aax_src}/AAX_VPropertyMap.cpp
    ${_zel_aax_src}/AAX_VTransport.cpp
    ${_zel_aax_src}/AAX_VViewContainer.cpp
    ${_zel_aax_src}/CACFUnknown.cpp)

# Effect parameters, chunks, parameters, roster, packets and GUI.
list(APPEND ZEL_AAX_LIBRARY_SOURCES
    ${_zel_aax_src}/AAX_CChunkDataParser.cpp
    ${_zel_aax_src}/AAX_CEffectGUI.cpp
    ${_zel_aax_src}/AAX_CEffectParameters.cpp
    ${_zel_aax_src}/AAX_COwnerLock.cpp
    ${_zel_aax_src}/AAX_CPacketDispatcher.cpp
    ${_zel_aax_src}/AAX_CParameterRoster.cpp
    ${_zel_aax_src}/AAX_UIThread.cpp)

# Module-only sources (JUCE-aware glue compiled into the AAX module, not the library).
set(ZEL_AAX_MODULE_SOURCES)
