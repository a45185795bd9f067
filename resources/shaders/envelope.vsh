// Combined gain curve of the bands. Each band's response is the product of
// up to three biquad sections whose coefficients arrive as vec4 uniforms, one
// lane per band, so the four bands are evaluated side by side.
attribute float frequency;
attribute float edgeSign;

uniform vec4 bandGains;
uniform vec3 bandCrossovers;
uniform float sampleRate;
uniform vec3 band0Color;
uniform vec3 band1Color;
uniform vec3 band2Color;
uniform vec3 band3Color;

uniform vec4 biquad0_b0;
uniform vec4 biquad0_b1;
uniform vec4 biquad0_b2;
uniform vec4 biquad0_a0;
uniform vec4 biquad0_a1;
uniform vec4 biquad0_a2;
uniform vec4 biquad1_b0;
uniform vec4 biquad1_b1;
uniform vec4 biquad1_b2;
uniform vec4 biquad1_a0;
uniform vec4 biquad1_a1;
uniform vec4 biquad1_a2;
uniform vec4 biquad2_b0;
uniform vec4 biquad2_b1;
uniform vec4 biquad2_b2;
uniform vec4 biquad2_a0;
uniform vec4 biquad2_a1;
uniform vec4 biquad2_a2;

varying float yOffset;
varying vec3 bandColor;

// A complex number per lane: real parts in re, imaginary parts in im.
struct Lanes
{
    vec4 re;
    vec4 im;
};

// (c2 z + c1) z + c0 for the unit-circle point z = (zr, zi), lane by lane.
Lanes quadratic (vec4 c0, vec4 c1, vec4 c2, float zr, float zi)
{
    vec4 tr = c2 * zr + c1;
    vec4 ti = c2 * zi;
    Lanes q;
    q.re = tr * zr - ti * zi + c0;
    q.im = tr * zi + ti * zr;
    return q;
}

Lanes multiply (Lanes a, Lanes b)
{
    Lanes p;
    p.re = a.re * b.re - a.im * b.im;
    p.im = a.re * b.im + a.im * b.re;
    return p;
}

// The curve's frequency axis: the inverse of f = 10 + 5000 u^2 + 14990 u^4.
// Frequencies below 10 Hz are held at the left edge so no root of a negative
// number is ever taken.
float frequencyToX (float f)
{
    float hz = max (f, 10.0);
    float inner = sqrt (25000000.0 - 59960.0 * (10.0 - hz));
    return sqrt (max ((inner - 5000.0) / 29980.0, 0.0));
}

// Fraction of the height below the top for a linear amplitude, scaled to -1..1.
float amplitudeToY (float a)
{
    return 2.0 * log (max (a, 1.0e-20) / 20.0) / log (0.0001) - 1.0;
}

void main()
{
    float omega = 2.0 * 3.1415926535 * frequency / sampleRate;
    float zr = cos (omega);
    float zi = sin (omega);

    Lanes num = multiply (multiply (quadratic (biquad0_b0, biquad0_b1, biquad0_b2, zr, zi),
                                    quadratic (biquad1_b0, biquad1_b1, biquad1_b2, zr, zi)),
                          quadratic (biquad2_b0, biquad2_b1, biquad2_b2, zr, zi));
    Lanes den = multiply (multiply (quadratic (biquad0_a0, biquad0_a1, biquad0_a2, zr, zi),
                                    quadratic (biquad1_a0, biquad1_a1, biquad1_a2, zr, zi)),
                          quadratic (biquad2_a0, biquad2_a1, biquad2_a2, zr, zi));

    // num / den = num * conj(den) / |den|^2, lane by lane.
    vec4 mag = den.re * den.re + den.im * den.im;
    vec4 hr = (num.re * den.re + num.im * den.im) / mag;
    vec4 hi = (num.im * den.re - num.re * den.im) / mag;

    float gain = length (vec2 (dot (bandGains, hr), dot (bandGains, hi)));

    yOffset = edgeSign + 0.98;
    gl_Position = vec4 (2.0 * frequencyToX (frequency) - 1.0,
                        -(amplitudeToY (gain) + yOffset), 0.0, 1.0);

    bandColor = band0Color;
    if (frequency >= bandCrossovers.x) bandColor = band1Color;
    if (frequency >= bandCrossovers.y) bandColor = band2Color;
    if (frequency >= bandCrossovers.z) bandColor = band3Color;
}
