# Editor and display sources of the plug-in, one per line.
set(ZEL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedResource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemeStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelLookAndFeel.cpp
)
