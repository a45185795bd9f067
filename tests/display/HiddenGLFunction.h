#pragma once

/*  Makes an OpenGL entry point look missing. JUCE loads every function of a
    new context through glXGetProcAddress; the display tests define that
    function themselves (HiddenGLFunction.cpp), pass every name on to the
    system's, and answer null for the one hidden here. The next context JUCE
    creates then lacks that function, as a driver without it would.
*/
namespace zeltest
{
class HiddenGLFunction
{
public:
    explicit HiddenGLFunction (const char* name);
    ~HiddenGLFunction();

    // Shows the function again for contexts created from now on.
    void restore();
};
}
