# Copies JUCE's AAX client (its AAX and utility folders, the module header and the
# AAX unity file) into the build tree, without Debian's block that forces the AAX
# build flag off. Run with -DSOURCE_DIR=<juce_audio_plugin_client> -DDEST_DIR=<copy>.
foreach(_dir AAX utility)
  file(GLOB _files "${SOURCE_DIR}/${_dir}/*")
  file(MAKE_DIRECTORY "${DEST_DIR}/${_dir}")
  foreach(_file ${_files})
    get_filename_component(_name "${_file}" NAME)
    file(READ "${_file}" _text)
    file(WRITE "${DEST_DIR}/${_dir}/${_name}" "${_text}")
  endforeach()
endforeach()

foreach(_name juce_audio_plugin_client.h juce_audio_plugin_client_AAX.cpp)
  file(READ "${SOURCE_DIR}/${_name}" _text)
  file(WRITE "${DEST_DIR}/${_name}" "${_text}")
endforeach()

set(_settings "${DEST_DIR}/utility/juce_CheckSettingMacros.h")
file(READ "${_settings}" _text)
string(REGEX REPLACE
  "#if JucePlugin_Build_AAX\n# *warning JUCE/Debian disabled AAX support\n# *undef JucePlugin_Build_AAX\n# *define JucePlugin_Build_AAX 0\n#endif\n"
  "" _patched "${_text}")
file(WRITE "${_settings}" "${_patched}")
