set(ZEL_PROCESSOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageFifo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitoringSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterNotices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavedStateReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tarvx_zelAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelParameterTable.cpp
    # The update check: the poster, its HTTP exchange, the reply's reader, the
    # pin that keeps the module mapped for a thread let go, and the threads let
    # go that the process's exit waits for.
    ${CMAKE_CURRENT_LIST_DIR}/update/HostExecutableName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/HttpExchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/HttpPoster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/LetGoThreads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/LibraryPin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/UpdateReply.cpp)
set(ZEL_PROCESSOR_INCLUDE_DIRS
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/update)
