/*
 * Builds and draws one GLSL triangle-strip mesh. The attribute, uniform and texture tables are
 * filled first. compile links a candidate program and checks every listed name before swapping it
 * in, then makes locations, uniform handles and textures from it. draw binds the program, points
 * each attribute at one float of every vertex in client memory, sets uniforms and textures in
 * table order, draws, and unbinds it all again. release frees textures and program while the
 * context is current.
 */
#include "ShaderMesh.h"

using namespace juce::gl;

// draw uses sizeof (Vertex) as the stride and componentOffset as a byte offset into it, so any
// padding would shift every attribute.
static_assert (sizeof (ShaderMesh::Vertex) == 8, "vertices are two packed floats");

ShaderMesh::ShaderMesh (const juce::String& vs, const juce::String& fs, const juce::String& meshName)
    : vertexSource (vs), fragmentSource (fs), name (meshName)
{
}

ShaderMesh::~ShaderMesh()
{
    // Handles and textures go before the program they were made from.
    textures.clear();
    uniforms.clear();
    attributes.clear();
    program.reset();
}

void ShaderMesh::addAttribute (const char* attributeName, int componentOffset)
{
    auto* a = attributes.add (new Attribute());
    a->name = attributeName;
    a->componentOffset = componentOffset;
}

void ShaderMesh::addUniform (const char* uniformName)
{
    uniforms.add (new Uniform())->name = uniformName;
}

void ShaderMesh::addTexture (const juce::String& textureName, const juce::Image& image)
{
    auto* t = textures.add (new Texture());
    t->name = textureName;
    t->image = image;
}

void ShaderMesh::setTextureImage (const juce::String& textureName, const juce::Image& image)
{
    for (auto* t : textures)
    {
        if (t->name == textureName)
        {
            t->image = image;

            if (t->texture != nullptr)
                t->texture->loadImage (image);

            return;
        }
    }
}

void ShaderMesh::setNumVertices (int count)
{
    // A negative count leaves no vertices.
    vertices.resize (juce::jmax (0, count));
}

ShaderMesh::Uniform* ShaderMesh::findUniform (const juce::String& uniformName)
{
    for (auto* u : uniforms)
        if (u->name == uniformName)
            return u;

    return nullptr;
}

const ShaderMesh::Uniform* ShaderMesh::findUniform (const juce::String& uniformName) const
{
    return const_cast<ShaderMesh*> (this)->findUniform (uniformName);
}

void ShaderMesh::setUniform (const juce::String& uniformName, std::initializer_list<float> values)
{
    if (auto* u = findUniform (uniformName))
    {
        // size counts every value given, but only the first four are kept, and draw sets the
        // uniform only for sizes 1 to 4.
        u->size = (int) values.size();
        int i = 0;

        for (auto v : values)
            if (i < 4)
                u->values[i++] = v;
    }
}

bool ShaderMesh::compile (juce::OpenGLContext& context)
{
    auto candidate = std::make_unique<juce::OpenGLShaderProgram> (context);

    // On any failure the candidate is destroyed, and the old program with its handles stays in
    // use.
    if (! candidate->addVertexShader (vertexSource)
        || ! candidate->addFragmentShader (fragmentSource)
        || ! candidate->link())
        return false;

    const auto id = candidate->getProgramID();

    // Every name is checked before anything is replaced; a name the linker dropped as unused reads
    // as -1 and rejects the program.
    for (auto* a : attributes)
        if (glGetAttribLocation (id, a->name.toRawUTF8()) < 0)
            return false;

    for (auto* u : uniforms)
        if (glGetUniformLocation (id, u->name.toRawUTF8()) < 0)
            return false;

    for (auto* t : textures)
        if (glGetUniformLocation (id, t->name.toRawUTF8()) < 0)
            return false;

    // The swap comes first because the uniform handles below are built against *program; id still
    // names the same program.
    releaseProgram (std::move (candidate));

    for (auto* a : attributes)
        a->location = std::make_unique<GLint> (glGetAttribLocation (id, a->name.toRawUTF8()));

    for (auto* u : uniforms)
        u->handle = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*program, u->name.toRawUTF8());

    for (auto* t : textures)
    {
        t->sampler = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*program, t->name.toRawUTF8());
        t->texture = std::make_unique<juce::OpenGLTexture>();

        // An invalid image leaves the texture empty until setTextureImage loads one.
        if (t->image.isValid())
            t->texture->loadImage (t->image);
    }

    return true;
}

void ShaderMesh::draw()
{
    if (program == nullptr)
        return;

    glUseProgram (program->getProgramID());

    // The vertices come from our own memory: any array buffer left bound by
    // JUCE's renderer would turn the pointers into offsets into that buffer.
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    // Each attribute reads the float at its componentOffset in every 8-byte vertex: offset 4 reads
    // second.
    const auto* base = reinterpret_cast<const char*> (vertices.getRawDataPointer());

    for (auto* a : attributes)
    {
        const auto location = (GLuint) *a->location;
        glVertexAttribPointer (location, 1, GL_FLOAT, GL_FALSE, (GLsizei) sizeof (Vertex),
                               base + a->componentOffset);
        glEnableVertexAttribArray (location);
    }

    for (auto* u : uniforms)
    {
        const auto& v = u->values;

        switch (u->size)
        {
            case 1: u->handle->set (v[0]); break;
            case 2: u->handle->set (v[0], v[1]); break;
            case 3: u->handle->set (v[0], v[1], v[2]); break;
            case 4: u->handle->set (v[0], v[1], v[2], v[3]); break;
            default: break;
        }
    }

    for (int i = 0; i < textures.size(); ++i)
    {
        auto* t = textures[i];
        // Texture i uses unit i and its sampler is set to i, so the table order decides the units.
        glActiveTexture ((GLenum) (GL_TEXTURE0 + (GLenum) i));
        glBindTexture (GL_TEXTURE_2D, t->texture->getTextureID());
        t->sampler->set ((GLint) i);
    }

    // With zero vertices nothing is drawn.
    glDrawArrays (GL_TRIANGLE_STRIP, 0, vertices.size());

    for (auto* a : attributes)
        glDisableVertexAttribArray ((GLuint) *a->location);

    for (int i = 0; i < textures.size(); ++i)
    {
        glActiveTexture ((GLenum) (GL_TEXTURE0 + (GLenum) i));
        glBindTexture (GL_TEXTURE_2D, 0);
    }

    // Leaves unit 0 active and no program bound for the rendering that follows.
    glActiveTexture (GL_TEXTURE0);
    glUseProgram (0);

    // Drains pending errors so they are not seen by later GL calls; the limit of 64 stops the loop
    // when errors keep coming.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
}

void ShaderMesh::releaseProgram (std::unique_ptr<juce::OpenGLShaderProgram> newProgram)
{
    // The old program is destroyed when old goes out of scope, after the new one is in place.
    auto old = std::move (program);
    program = std::move (newProgram);
}

void ShaderMesh::release()
{
    // Only the GL textures are freed; the images stay, so the next compile uploads them again.
    for (auto* t : textures)
        t->texture.reset();

    releaseProgram (nullptr);
}
