set(ZEL_PROCESSOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageFifo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitoringSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterNotices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavedStateReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tarvx_zelAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelParameterTable.cpp
    # The update check: the poster, its HTTP exchange with its connections'
    # rules and the reply's reader, the reply's parser, the pin that keeps the
    # module mapped for a thread let go, and the threads let go that the
    # process's exit waits for.
    ${CMAKE_CURRENT_LIST_DIR}/update/HostExecutableName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/HttpConnections.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/HttpExchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/HttpPoster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/HttpReplyReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/LetGoThreads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/LibraryPin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update/UpdateReply.cpp)
set(ZEL_PROCESSOR_INCLUDE_DIRS
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/update)
# The update check sets the rules of curl's TLS connections, which OpenSSL
# makes, on OpenSSL's own objects.
find_package(OpenSSL REQUIRED)
