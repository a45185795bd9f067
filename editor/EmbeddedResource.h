#pragma once

#include <cstddef>

/*  Looks up a file embedded in the module (the theme, the fonts, the images,
    the shader texts) by the name it has in resources/, without its folder:
    "config.json", "aileron-bold.otf".

    Returns the bytes and stores their count in sizeInBytes, or returns null
    and stores 0 when the module embeds no such file.
*/
const char* findEmbeddedResource (const char* fileName, int& sizeInBytes);
