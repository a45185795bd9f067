uniform sampler2D spectrum_grid;

varying vec2 uv;

void main()
{
    gl_FragColor = texture2D (spectrum_grid, uv);
}
