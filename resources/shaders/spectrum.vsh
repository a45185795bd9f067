// One measured spectrum of the history: vertices in pairs of (curve, floor)
// per frequency bin, fading out with the snapshot's age.
attribute float frequency;
attribute float amplitude;

uniform float age;

varying float vAlpha;
varying float vHeight;

float frequencyToX (float f)
{
    float hz = max (f, 10.0);
    float inner = sqrt (25000000.0 - 59960.0 * (10.0 - hz));
    return sqrt (max ((inner - 5000.0) / 29980.0, 0.0));
}

void main()
{
    float y = 2.0 * log (max (abs (amplitude), 1.0e-20) / 20.0) / log (0.0001) - 1.0;
    gl_Position = vec4 (2.0 * frequencyToX (frequency) - 1.0, -y, 0.0, 1.0);
    vAlpha = 1.0 - pow (max (age, 0.0) / 2.0, 0.6);
    vHeight = 0.5 * (1.0 - y);
}
