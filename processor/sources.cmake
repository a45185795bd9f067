set(ZEL_PROCESSOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostExecutableName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpExchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpPoster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryPin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageFifo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitoringSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterNotices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavedStateReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tarvx_zelAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateReply.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelParameterTable.cpp)

# The strict UTF-8 check: plain C++ without JUCE, so that the AAX binding
# library can use it as well.
add_library(zel_utf8 STATIC ${CMAKE_CURRENT_LIST_DIR}/Utf8Text.cpp)
target_include_directories(zel_utf8 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_features(zel_utf8 PUBLIC cxx_std_17)
set_target_properties(zel_utf8 PROPERTIES POSITION_INDEPENDENT_CODE ON)
