#pragma once

#include <juce_opengl/juce_opengl.h>

#include <initializer_list>
#include <memory>

/*  One shape drawn with OpenGL: a GLSL program built from a vertex and a
    fragment text, a triangle strip of two-float vertices kept in ordinary
    memory, and name-keyed tables of attributes, float uniforms and textures.

    Tables are built on the message thread; compile, draw and release run on
    the render thread with the context current. A program that fails to
    compile or link, or that does not expose every listed name, is dropped and
    the mesh keeps what it had (without a program it draws nothing).
*/
class ShaderMesh
{
public:
    struct Vertex
    {
        float first = 0.0f;   // attribute offset 0
        float second = 0.0f;  // attribute offset 4
    };

    struct Attribute
    {
        juce::String name;
        int componentOffset = 0;
        std::unique_ptr<GLint> location;
    };

    struct Uniform
    {
        juce::String name;
        int size = 1;
        float values[4] {};
        std::unique_ptr<juce::OpenGLShaderProgram::Uniform> handle;
    };

    struct Texture
    {
        juce::String name;
        juce::Image image;
        std::unique_ptr<juce::OpenGLShaderProgram::Uniform> sampler;
        std::unique_ptr<juce::OpenGLTexture> texture;
    };

    ShaderMesh (const juce::String& vertexSource, const juce::String& fragmentSource,
                const juce::String& name);
    ~ShaderMesh();

    void addAttribute (const char* attributeName, int componentOffset);
    void addUniform (const char* uniformName);
    void addTexture (const juce::String& textureName, const juce::Image& image);

    // Stores the image; uploads it at once when the texture exists (render thread).
    void setTextureImage (const juce::String& textureName, const juce::Image& image);

    void setNumVertices (int count);
    int getNumVertices() const noexcept     { return vertices.size(); }
    Vertex* getVertices() noexcept          { return vertices.getRawDataPointer(); }
    const Vertex* getVertices() const noexcept { return vertices.getRawDataPointer(); }

    // 1 to 4 values; a name that is not in the table is ignored.
    void setUniform (const juce::String& uniformName, std::initializer_list<float> values);
    const Uniform* findUniform (const juce::String& uniformName) const;
    Uniform* findUniform (const juce::String& uniformName);

    // Render thread: builds a new program; true when it replaced the old one.
    bool compile (juce::OpenGLContext& context);
    void draw();
    void releaseProgram (std::unique_ptr<juce::OpenGLShaderProgram> newProgram);
    void release();

    bool hasProgram() const noexcept        { return program != nullptr; }
    const juce::String& getName() const noexcept { return name; }

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    juce::Array<Vertex> vertices;
    juce::String vertexSource, fragmentSource, name;
    juce::OwnedArray<Attribute> attributes;
    juce::OwnedArray<Uniform> uniforms;
    juce::OwnedArray<Texture> textures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaderMesh)
};
