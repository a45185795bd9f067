# Editor and display sources of the plug-in, one per line.
set(ZEL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CrossoverDragger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedResource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SidechainPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemeStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueSpinner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelLookAndFeel.cpp
)

# Spectrum display (editor/display/).
list(APPEND ZEL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/display/OpenGLDynamicImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/OpenGLManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/ShaderMesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/ZelSpectrumDrawer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display/ZelSpectrumPanel.cpp
)
