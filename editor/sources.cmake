# Editor and display sources of the plug-in, one per line.
set(ZEL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CrossoverDragger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedResource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SidechainPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemeStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueSpinner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelLookAndFeel.cpp
)

# Spectrum display (editor/display/).
list(APPEND ZEL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/display/OpenGLDynamicImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/OpenGLManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/ShaderMesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/XInputDrain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/ZelSpectrumDrawer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/ZelSpectrumPanel.cpp
)

# Editor window, main panel, about panel and logo.
list(APPEND ZEL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Tarvx_zelAudioProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelLogoComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelAboutPanel.cpp)
