// A grey anti-aliased line along the curve over the band colour below it.
uniform float height;

varying float yOffset;
varying vec3 bandColor;

void main()
{
    float alpha = smoothstep (-3.0 / height, 0.0, yOffset);
    vec4 line = vec4 (0.66, 0.68, 0.70, alpha);
    gl_FragColor = mix (line, vec4 (bandColor, 1.0), smoothstep (0.0, 3.0 / height, yOffset));
}
