// Premultiplied grey, brighter higher up.
varying float vAlpha;
varying float vHeight;

void main()
{
    float alpha = vAlpha * (1.0 * vHeight + 0.1);
    gl_FragColor = vec4 (alpha, alpha, alpha, alpha);
}
