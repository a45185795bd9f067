// A quad over the viewport showing the top-left uvScale part of the grid
// picture. Textures are uploaded bottom row first, so v = 1 is the top row.
attribute float x;
attribute float y;

uniform vec2 uvScale;

varying vec2 uv;

void main()
{
    gl_Position = vec4 (x, -y, 0.0, 1.0);
    uv = vec2 (uvScale.x * 0.5 * (x + 1.0), 1.0 - uvScale.y * 0.5 * (y + 1.0));
}
