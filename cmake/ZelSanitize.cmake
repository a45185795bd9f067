# Sanitizers apply to every target of the build, JUCE's module code included,
# so that a use after free inside a JUCE callback into our code is caught too.
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
