# Text checks that several layers share: the processor, the editor and the
# AAX binding library read outside text through them. They depend on nothing
# of those layers.
set(ZEL_TEXT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/JsonText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberText.cpp)
set(ZEL_TEXT_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The strict UTF-8 check: plain C++ without JUCE, so that the AAX binding
# library can use it as well.
add_library(zel_utf8 STATIC ${CMAKE_CURRENT_LIST_DIR}/Utf8Text.cpp)
target_include_directories(zel_utf8 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_features(zel_utf8 PUBLIC cxx_std_17)
set_target_properties(zel_utf8 PROPERTIES POSITION_INDEPENDENT_CODE ON)
