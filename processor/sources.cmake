set(ZEL_PROCESSOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpPoster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageFifo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitoringSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterNotices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tarvx_zelAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelParameterTable.cpp)
