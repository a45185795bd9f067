# The AAX module: the processor and editor, the AAX binding library and JUCE's AAX
# client, built into one shared library in an .aaxplugin bundle layout.
#
# Debian's JUCE makes no AAX target and forces the AAX build flag off, so the client
# is copied into the build tree without that block and compiled with the flags an
# AAX build sets. Nothing of JUCE is kept in the source tree.
# The module's own JUCE message loop (glue beside the library), when present.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/ZelAaxMessageLoop.cpp)
  set(ZEL_AAX_MESSAGE_LOOP ON)
  list(APPEND ZEL_AAX_MODULE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ZelAaxMessageLoop.cpp)
else()
  set(ZEL_AAX_MESSAGE_LOOP OFF)
endif()

get_target_property(_zel_juce_client_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_zel_client_src "${_zel_juce_client_path}/juce_audio_plugin_client")
set(_zel_client_copy_root "${CMAKE_CURRENT_BINARY_DIR}/juce_aax_client")
set(_zel_client_copy "${_zel_client_copy_root}/juce_audio_plugin_client")

file(GLOB _zel_client_inputs "${_zel_client_src}/AAX/*" "${_zel_client_src}/utility/*")
set(_zel_client_outputs
    "${_zel_client_copy}/juce_audio_plugin_client_AAX.cpp"
    "${_zel_client_copy}/juce_audio_plugin_client.h"
    "${_zel_client_copy}/AAX/juce_AAX_Wrapper.cpp"
    "${_zel_client_copy}/utility/juce_CheckSettingMacros.h")

add_custom_command(
    OUTPUT ${_zel_client_outputs}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${_zel_client_src} -DDEST_DIR=${_zel_client_copy}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CopyJuceAaxClient.cmake
    DEPENDS ${_zel_client_inputs} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CopyJuceAaxClient.cmake
            "${_zel_client_src}/juce_audio_plugin_client.h" "${_zel_client_src}/juce_audio_plugin_client_AAX.cpp"
    COMMENT "Copying JUCE's AAX client into the build tree"
    VERBATIM)

set(ZEL_AAX_BUNDLE "${CMAKE_BINARY_DIR}/aax/Tarvexa Zel.aaxplugin")
set(ZEL_AAX_MODULE_FILE "${ZEL_AAX_BUNDLE}/Contents/x86_64-linux/Tarvexa Zel.so")

add_library(TarvexaZel_AAX SHARED
    ${ZEL_TEXT_SOURCES}
    ${ZEL_PROCESSOR_SOURCES}
    ${ZEL_EDITOR_SOURCES}
    ${ZEL_AAX_MODULE_SOURCES}
    "${_zel_client_copy}/juce_audio_plugin_client_AAX.cpp")


# The copy comes first so that the module header and its utilities resolve to it.
target_include_directories(TarvexaZel_AAX BEFORE PRIVATE "${_zel_client_copy_root}")
target_include_directories(TarvexaZel_AAX PRIVATE
    ${CMAKE_SOURCE_DIR}
    ${ZEL_TEXT_INCLUDE_DIR}
    ${ZEL_PROCESSOR_INCLUDE_DIRS}
    ${CMAKE_SOURCE_DIR}/editor
    ${CMAKE_SOURCE_DIR}/editor/display
    ${CMAKE_CURRENT_SOURCE_DIR})

target_compile_definitions(TarvexaZel_AAX PRIVATE
    ${ZEL_JUCE_DEFINITIONS}
    ZEL_UPDATE_URL="${ZEL_UPDATE_URL}"
    JUCE_INCLUDED_AAX_IN_MM=1
    $<$<BOOL:${ZEL_AAX_MESSAGE_LOOP}>:ZEL_AAX_MESSAGE_LOOP=1>
    JUCE_STANDALONE_APPLICATION=0
    JucePlugin_Build_AAX=1
    JucePlugin_Build_VST=0
    JucePlugin_Build_VST3=0
    JucePlugin_Build_AU=0
    JucePlugin_Build_AUv3=0
    JucePlugin_Build_RTAS=0
    JucePlugin_Build_Standalone=0
    JucePlugin_Build_Unity=0
    JucePlugin_Build_LV2=0
    JucePlugin_Enable_ARA=0
    JucePlugin_Name="Tarvexa Zel"
    JucePlugin_Desc="Multiband Compressor from Tarvexa"
    JucePlugin_Manufacturer="Tarvexa"
    JucePlugin_ManufacturerWebsite="https://www.tarvexa.example"
    JucePlugin_ManufacturerEmail="support@tarvexa.example"
    JucePlugin_ManufacturerCode=0x54617678
    JucePlugin_PluginCode=0x5a656c66
    JucePlugin_IsSynth=0
    JucePlugin_WantsMidiInput=0
    JucePlugin_ProducesMidiOutput=0
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=1
    JucePlugin_Version=1.1.5
    JucePlugin_VersionString="1.1.5"
    JucePlugin_VersionCode=0x10105
    JucePlugin_VSTUniqueID=JucePlugin_PluginCode
    JucePlugin_AAXIdentifier=com.tarvexa.zel
    JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
    JucePlugin_AAXProductId=JucePlugin_PluginCode
    JucePlugin_AAXCategory=0x2002
    JucePlugin_AAXDisableBypass=0
    JucePlugin_AAXDisableMultiMono=0)

target_link_libraries(TarvexaZel_AAX PRIVATE
    zel_aax_library
    zel_engine
    zel_utf8
    $<$<TARGET_EXISTS:zel_resources>:zel_resources>
    PkgConfig::JSONCPP
    OpenSSL::SSL
    juce::juce_audio_utils
    juce::juce_opengl
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# What JUCE links into its own plug-in targets on Linux: curl for its HTTP client,
# the system PNG and JPEG libraries for its image formats.
foreach(_zel_deps JUCE_CURL_LINUX_DEPS JUCE_IMG_LINUX_DEPS)
  if(TARGET juce::pkgconfig_${_zel_deps})
    target_link_libraries(TarvexaZel_AAX PRIVATE juce::pkgconfig_${_zel_deps})
  endif()
endforeach()

# A host resolves the module at load time: every symbol must be defined. Only the
# seven entry points leave the module (the version script makes everything else
# local, also what the static libraries inside and the C++ library's headers
# would export or bind as unique), so that unloading unmaps it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(TarvexaZel_AAX PRIVATE
      -Wl,--no-undefined
      -Wl,--exclude-libs,ALL
      "-Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/cmake/exports.map")
  set_property(TARGET TarvexaZel_AAX APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/exports.map")
endif()

set_target_properties(TarvexaZel_AAX PROPERTIES
    OUTPUT_NAME "Tarvexa Zel"
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${ZEL_AAX_BUNDLE}/Contents/x86_64-linux"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

if(ZEL_SANITIZE)
  # The module calls the host's objects (strings, controller, containers)
  # through its own interface declarations; UBSan's C++ type check does not
  # apply across that boundary.
  target_compile_options(TarvexaZel_AAX PRIVATE -fno-sanitize=vptr)
  # JUCE's AAX client hashes parameter identifiers with a signed multiply that
  # wraps (getAAXParamHash); that one file is left out of the overflow check.
  set_source_files_properties("${_zel_client_copy}/juce_audio_plugin_client_AAX.cpp"
      TARGET_DIRECTORY TarvexaZel_AAX
      PROPERTIES COMPILE_OPTIONS "-fno-sanitize=signed-integer-overflow")
endif()
