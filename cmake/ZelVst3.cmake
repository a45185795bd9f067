# The VST3 module "Tarvexa Zel.vst3". Its shared-code static library
# (target TarvexaZel) also links into the in-process tests.
juce_add_plugin(TarvexaZel
    COMPANY_NAME "Tarvexa"
    COMPANY_WEBSITE "https://www.tarvexa.example"
    COMPANY_EMAIL "support@tarvexa.example"
    PRODUCT_NAME "Tarvexa Zel"
    VERSION 1.1.5
    PLUGIN_MANUFACTURER_CODE Tavx
    PLUGIN_CODE Zelf
    FORMATS VST3
    VST3_CATEGORIES Fx Dynamics Mastering
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(TarvexaZel PRIVATE ${ZEL_TEXT_SOURCES} ${ZEL_PROCESSOR_SOURCES} ${ZEL_EDITOR_SOURCES})
target_include_directories(TarvexaZel PUBLIC
    ${CMAKE_SOURCE_DIR}
    ${ZEL_TEXT_INCLUDE_DIR}
    ${ZEL_PROCESSOR_INCLUDE_DIRS}
    ${CMAKE_SOURCE_DIR}/editor
    ${CMAKE_SOURCE_DIR}/editor/display)
target_compile_definitions(TarvexaZel PUBLIC
    ${ZEL_JUCE_DEFINITIONS}
    ZEL_UPDATE_URL="${ZEL_UPDATE_URL}")
# JUCE's module code is compiled into this library once. Linking the modules
# privately keeps the module wrapper and the in-process tests from compiling
# JUCE again; they still see its headers and module switches.
target_link_libraries(TarvexaZel
    PRIVATE
        $<$<TARGET_EXISTS:zel_resources>:zel_resources>
        juce::juce_audio_utils
        juce::juce_opengl
        OpenSSL::SSL
    PUBLIC
        zel_engine
        zel_utf8
        PkgConfig::JSONCPP
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
target_include_directories(TarvexaZel INTERFACE
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)


# Only the three entry points leave the VST3 module: the version script makes
# everything else local (the engine's functions, the embedded data, what the
# C++ library's headers would export or bind as unique), so that a host that
# unloads the module unmaps it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARGET TarvexaZel_VST3)
  target_link_options(TarvexaZel_VST3 PRIVATE
      "-Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/ZelVst3.exports.map")
  set_property(TARGET TarvexaZel_VST3 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/ZelVst3.exports.map")
endif()
